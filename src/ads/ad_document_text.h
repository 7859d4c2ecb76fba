#pragma once
// Reading numbers and texts out of the ad settings document the way its authors write them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace gw::ad_document {

// Whole text, surrounding blanks allowed, optional sign.
std::optional<int> ParseInt(std::string_view text);
// A finite decimal number, '.' as separator.
std::optional<float> ParseDecimal(std::string_view text);
// Every element below root named name, in document order.
std::vector<pugi::xml_node> Descendants(pugi::xml_node root, const char* name);
// All text below the node, concatenated.
std::string InnerText(pugi::xml_node node);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace gw::ad_document
