#pragma once
// Window tests run on both contexts the renderer draws with, so a call one of them lacks cannot creep in:
// desktop OpenGL 3.3 core, and OpenGL ES 3.0 as phones and browsers have (the runner's --gles).
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gw::test {

class OnEachGlContext : public ::testing::TestWithParam<bool> {
protected:
    bool gles() const { return GetParam(); }
    // The runner options that choose this context.
    std::vector<std::string> ContextArgs() const { return gles() ? std::vector<std::string>{"--gles"} : std::vector<std::string>{}; }
};

inline std::string GlContextName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "GlEs" : "DesktopGl";
}

}  // namespace gw::test

#define GW_ON_EACH_GL_CONTEXT(Suite) \
    INSTANTIATE_TEST_SUITE_P(Contexts, Suite, ::testing::Bool(), ::gw::test::GlContextName)
