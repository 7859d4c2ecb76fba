/*
 * Exercises the ad settings handler from disk to parsed values: where it takes its XML from, what
 * the parts of a document set, and how it treats a copy received while running. Sources are tried
 * in the order local copy, packaged copy, built-in text, and the one that is used ends up at the
 * local path for the next launch. Parsed values land in the handler's own fields, in the
 * VANTSettings singleton and in AdInitializer::State(), so files and settings must be in place
 * before GetInstance or HandlerFrom builds a handler. A received copy goes through
 * ReadFileFromXMLData, which either takes the document or refuses it with the earlier file and
 * events still in force.
 */
#include "ads/advertisement_handler.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "ads/ad_initializer_fixture.h"
#include "platform/core/durable_file.h"
#include "platform/net/data_files.h"
#include "support/needs.h"

namespace gw {
namespace {

using test::Doc;
using test::EventXml;
using test::ReadFile;
using test::WriteFile;
using T = AdvertisementType;

// Adds nothing to the shared fixture and exists to name the suite; the world, the paths and
// HandlerFrom are inherited.
class AdvertisementHandlerTest : public test::AdsTest {};

// --- The three sources ---

TEST_F(AdvertisementHandlerTest, FirstLaunchWritesTheBuiltInDocumentAndRunsWithoutEvents) {
    AdvertisementHandler& h = AdvertisementHandler::GetInstance();
    EXPECT_EQ(ReadFile(LocalCopy()), std::string(AdvertisementHandler::GetFileXMLData()));
    // The built-in text is stored but not parsed on this launch, so there are no events yet even
    // though the file already describes four.
    EXPECT_TRUE(h.AdEvents.empty());
    // Without a parsed document the handler still has a fallback order of five networks. The order
    // matters here, since the arrays are compared element by element.
    EXPECT_EQ(h.FailureStack, (Array<T>{T::Pelko, T::TambaAd, T::MeriVale, T::DuVessa, T::Korvo}));
    EXPECT_TRUE(world.log().Contains("No File Found At Persistance Storage... Trying To Save Assets File To Storage"));
    EXPECT_TRUE(world.log().Contains("No File Found At Assets As Well... Trying To Save Hard Coded XML To Storage"));
    EXPECT_TRUE(world.log().Contains("Loading Of All Files Done"));

    // The next launch reads it: the four built-in moments.
    AdvertisementHandler::DestroyInstance();
    // Nothing below goes through h any more, because DestroyInstance has given up the instance it
    // referred to.
    AdvertisementHandler& next = AdvertisementHandler::GetInstance();
    ASSERT_EQ(next.AdEvents.size(), 4u);
    const auto complete = next.GetAdvertisementEventWithType(AdvertisementEventType::GameComplete);
    ASSERT_TRUE(complete);
    EXPECT_EQ(complete->MaximumPercentage, 100);
    const auto play = next.GetAdvertisementEventWithType(AdvertisementEventType::PlayButtonPress);
    ASSERT_TRUE(play);
    EXPECT_EQ(play->Advertisements.at(0).Type, T::Silverkite);
}

TEST_F(AdvertisementHandlerTest, PackagedCopyIsUsedAndStoredWhenThereIsNoLocalCopy) {
    // The skip count is written as the text 1 and has to come back as a number, which also shows
    // that this document was parsed and not merely copied.
    const std::string packagedText = Doc(EventXml("GamePause", {{"Pelko", 100}}, "1"));
    WriteFile(PackagedCopy(), packagedText);
    AdvertisementHandler& h = AdvertisementHandler::GetInstance();
    ASSERT_EQ(h.AdEvents.size(), 1u);
    EXPECT_EQ(h.AdEvents.at(0)->DefinedName, AdvertisementEventType::GamePause);
    EXPECT_EQ(h.AdEvents.at(0)->SkipCount, 1);
    // Unlike the built-in text, the packaged copy is both parsed and stored on the same launch,
    // and its text arrives unchanged.
    EXPECT_EQ(ReadFile(LocalCopy()), packagedText);
}

TEST_F(AdvertisementHandlerTest, LocalCopyWinsOverThePackagedOne) {
    // The two copies name different events, so the event found afterwards tells which file was
    // read.
    WriteFile(PackagedCopy(), Doc(EventXml("GamePause", {{"Pelko", 100}})));
    AdvertisementHandler& h = HandlerFrom(Doc(EventXml("GameFail", {{"Korvo", 100}})));
    ASSERT_EQ(h.AdEvents.size(), 1u);
    EXPECT_EQ(h.AdEvents.at(0)->DefinedName, AdvertisementEventType::GameFail);
}

TEST_F(AdvertisementHandlerTest, UnusableLocalCopyIsTreatedAsMissing) {
    const std::string packagedText = Doc(EventXml("GamePause", {{"Pelko", 100}}));
    WriteFile(PackagedCopy(), packagedText);
    // Two ways to be unusable: the first text breaks off inside a tag and is not XML, the second
    // is well formed but its event has no Name and its network no Percentage.
    for (const std::string& local : {std::string("<QuillMarks_SERVER><Advert"),
                                    Doc("<Advertisement><AdvertisementType Name=\"Korvo\"/></Advertisement>")}) {
        // The bad text has to be put back on each pass, because the pass before left the packaged
        // copy at the local path and a plain reload would read that one.
        AdvertisementHandler& h = HandlerFrom(local);
        ASSERT_EQ(h.AdEvents.size(), 1u) << local;
        EXPECT_EQ(h.AdEvents.at(0)->DefinedName, AdvertisementEventType::GamePause);
        EXPECT_EQ(ReadFile(LocalCopy()), packagedText) << "the packaged copy replaces an unusable local one";
    }
}

// A folder (or anything else unreadable) where the local copy belongs is an unreadable copy: the error
// names the file, the packaged copy is used, and the ads start.
TEST_F(AdvertisementHandlerTest, FolderAtTheLocalCopysPathIsAnUnreadableCopy) {
    const std::string packagedText = Doc(EventXml("GamePause", {{"Pelko", 100}}));
    WriteFile(PackagedCopy(), packagedText);
    // Creating a folder under the file's own name makes the path exist while reading it as a file
    // fails, which is a different case from a missing file.
    std::filesystem::create_directories(LocalCopy());
    AdvertisementHandler& h = AdvertisementHandler::GetInstance();
    ASSERT_EQ(h.AdEvents.size(), 1u);
    EXPECT_EQ(h.AdEvents.at(0)->DefinedName, AdvertisementEventType::GamePause);
    EXPECT_TRUE(world.log().ContainsPart("Cannot read " + LocalCopy().string())) << world.log().texts().back();
    // After the read error the handler goes on as for a missing file, so the same fallback message
    // follows.
    EXPECT_TRUE(world.log().Contains("No File Found At Persistance Storage... Trying To Save Assets File To Storage"));

    // The initializer is run on top of the recovered handler to show that the read error does not
    // stop the ads from starting.
    world.Add<AdInitializer>("AdController");
    world.Step(2);
    EXPECT_FALSE(world.log().Contains("Error Initializing Ads"));
    EXPECT_TRUE(AdInitializer::State().initialized);
}

TEST_F(AdvertisementHandlerTest, PackageIdentifierMustBeAPlainFileName) {
    struct Case {
        const char* package;
        bool safe;
    };
    // Letters, digits, dot, dash and underscore pass. Empty names, slashes of either kind, spaces
    // and percent signs do not, and two dots in a row are refused even inside a name, as in a..b,
    // although single dots are fine.
    for (const Case c : {Case{"com.test.game", true}, Case{"A-b_9.x", true}, Case{"", false}, Case{"../evil", false},
                         Case{"a..b", false}, Case{"a/b", false}, Case{"a\\b", false}, Case{"a b", false},
                         Case{"a%2F", false}}) {
        EXPECT_EQ(AdvertisementHandler::IsSafePackageName(c.package), c.safe) << c.package;
    }
    // The name must be set before GetInstance, since the handler works with the package name that
    // is current when it loads.
    VANTSettings::SetANDROID_PACKAGE("../../escape");
    AdvertisementHandler& h = AdvertisementHandler::GetInstance();
    // A refused name gives empty paths for both copies, so there is no file to read or write and
    // the handler is left with no events and its five default networks.
    EXPECT_EQ(h.GetAdSettingsPersistanceSotorageLocalFilePath(), "");
    EXPECT_EQ(h.GetAdSettingsAssetsFilePath(), "");
    EXPECT_TRUE(h.AdEvents.empty());
    EXPECT_EQ(h.FailureStack.size(), 5u);
    // Two folders above the storage folder is where ../../escape would lead if it were joined to
    // the path as it stands, so a file there would mean the name had been used.
    EXPECT_FALSE(std::filesystem::exists(persistent.path().parent_path().parent_path() / "escape.xml"));
    EXPECT_TRUE(world.log().ContainsPart("is not a usable file name"));
}

// --- What a document sets ---

TEST_F(AdvertisementHandlerTest, NamesAreReadWithoutRegardToCase) {
    // Percentages add up to ranges: 10, 20 and 5 start at 0, 10 and 30, and the total of 35
    // becomes MaximumPercentage. The total need not be 100.
    AdvertisementHandler& h = HandlerFrom(Doc(EventXml("GAMECOMPLETE", {{"tambaAD", 10}, {"Sparrow", 20}, {"none", 5}}) +
                                              EventXml("NoSuchMoment", {{"Pelko", 100}})));
    ASSERT_EQ(h.AdEvents.size(), 2u);
    const auto& ev = *h.AdEvents.at(0);
    EXPECT_EQ(ev.DefinedName, AdvertisementEventType::GameComplete);
    // The raw spelling is kept next to the parsed value, so a name that was mapped to a fallback
    // can still be told apart, as with Sparrow below.
    EXPECT_EQ(ev.RawName, "GAMECOMPLETE");
    ASSERT_EQ(ev.Advertisements.size(), 3u);
    EXPECT_EQ(ev.Advertisements.at(0).Type, T::TambaAd);
    EXPECT_EQ(ev.Advertisements.at(1).Type, T::Korvo) << "an unknown network name reads as Korvo";
    EXPECT_EQ(ev.Advertisements.at(1).RawType, "Sparrow");
    EXPECT_EQ(ev.Advertisements.at(2).Type, T::NONE);
    EXPECT_EQ(ev.Advertisements.at(2).RandomRangeStart, 30);
    EXPECT_EQ(ev.MaximumPercentage, 35);
    // An event with an unknown name is kept under Default instead of being dropped, which is why
    // two events are expected above.
    EXPECT_EQ(h.AdEvents.at(1)->DefinedName, AdvertisementEventType::Default);
}

TEST_F(AdvertisementHandlerTest, FailureStackKeepsNoneForOtherChildren) {
    AdvertisementHandler& h = HandlerFrom(Doc(
        "<FailureStack><AdvertisementType Name=\"tambaad\"/><Other/><AdvertisementType Name=\"korvo\"/></FailureStack>"));
    // The result is as long as the number of children, three here. Recognised networks fill it
    // from the front and the unused place stays NONE at the end, so NONE does not mark where the
    // other child stood.
    EXPECT_EQ(h.FailureStack, (Array<T>{T::TambaAd, T::Korvo, T::NONE}));

    AdvertisementHandler& two = HandlerFrom(Doc("<FailureStack><AdvertisementType Name=\"Pelko\"/></FailureStack>"
                                                "<X><FailureStack><AdvertisementType Name=\"DuVessa\"/></FailureStack></X>"));
    // Stacks are collected at any depth and joined in document order, so the one nested in another
    // element follows the top-level one.
    EXPECT_EQ(two.FailureStack, (Array<T>{T::Pelko, T::DuVessa}));
}

TEST_F(AdvertisementHandlerTest, EventSkipCountFallsBackToZero) {
    // A skip count that is not a number does not cost the event: three reads as 0, as does a count
    // that was not given, while spaces around 4 are accepted. A bad Percentage, by contrast, makes
    // a document unusable.
    AdvertisementHandler& h = HandlerFrom(
        Doc(EventXml("GameFail", {{"Korvo", 1}}, "three") + EventXml("GamePause", {{"Korvo", 1}}) +
            EventXml("GameComplete", {{"Korvo", 1}}, " 4 ")));
    EXPECT_EQ(h.AdEvents.at(0)->SkipCount, 0);
    EXPECT_EQ(h.AdEvents.at(1)->SkipCount, 0);
    EXPECT_EQ(h.AdEvents.at(2)->SkipCount, 4);
    EXPECT_TRUE(world.log().Contains("I Am Event Of Name GameFail Skip Count 0"));
}

TEST_F(AdvertisementHandlerTest, IdentifiersOfOneNetworkChangeOnlyThatNetwork) {
    // This must be a copy and not a reference: the settings are one shared object, and a reference
    // would compare the new values with themselves.
    const VANTSettings before = VANTSettings::Instance();
    HandlerFrom(Doc("<AdvertisementIDs><AdvertisementID Name=\"Korvo\"><AdvertisementIDName Name=\"KorvoAdUnitBannerID\">"
                    "<Value>banner-7</Value></AdvertisementIDName></AdvertisementID></AdvertisementIDs>"));
    const VANTSettings& after = VANTSettings::Instance();
    EXPECT_EQ(after.AD_UNIT_ID_ANDROID, "banner-7");
    EXPECT_EQ(after.AD_UNIT_ID_INTERSTETIAL_ANDROID, before.AD_UNIT_ID_INTERSTETIAL_ANDROID);
    EXPECT_EQ(after.TAMBA_ADS_ANDROID, before.TAMBA_ADS_ANDROID);
    EXPECT_EQ(after.DUVESSA_APP_ID_ANDROID, before.DUVESSA_APP_ID_ANDROID);
    EXPECT_EQ(after.PELKO_APP_ID_ANDROID, before.PELKO_APP_ID_ANDROID);
    EXPECT_EQ(after.NIMBO_API_ANDROID, before.NIMBO_API_ANDROID);
    EXPECT_EQ(AdvertisementHandler::GetInstance().SilverkiteAppID, "");
}

TEST_F(AdvertisementHandlerTest, EveryIdentifierReachesItsDestinationAndEmptyOnesAreIgnored) {
    // Builds the XML for one network, with one AdvertisementIDName element for each name and value
    // pair.
    auto id = [](const char* net, std::vector<std::pair<const char*, const char*>> names) {
        std::string x = std::string("<AdvertisementID Name=\"") + net + "\">";
        for (auto& [n, v] : names)
            x += std::string("<AdvertisementIDName Name=\"") + n + "\"><Value>" + v + "</Value></AdvertisementIDName>";
        return x + "</AdvertisementID>";
    };
    // The document has two identifier sections, and a later value wins, so p1 gives way to
    // p1-later. The network name is matched exactly here, unlike in events: the entry for korvo in
    // lower case comes after the proper one and must not overwrite k1.
    HandlerFrom(Doc("<AdvertisementIDs>" + id("TambaAd", {{"TambaAds", "t1"}}) +
                    id("Silverkite", {{"AppID", "s1"}, {"AppSignature", "s2"}}) +
                    id("Korvo", {{"KorvoAdUnitBannerID", "k1"}, {"KorvoAdUnitInterstetialID", "k2"}}) +
                    id("DuVessa", {{"DuVessaAppID", "d1"}, {"DuVessaAppZoneID", "d2"}}) +
                    id("Pelko", {{"PelkoAppIDs", "p1"}, {"PelkoPlacementReferenceID", "p2"}}) +
                    id("Nimbo", {{"NimboAPI", "n1"}}) + id("korvo", {{"KorvoAdUnitBannerID", "lowercase-ignored"}}) +
                    "</AdvertisementIDs><AdvertisementIDs>" + id("Pelko", {{"PelkoAppIDs", "p1-later"}}) +
                    id("DuVessa", {{"DuVessaAppZoneID", ""}}) + "</AdvertisementIDs>"));
    const VANTSettings& s = VANTSettings::Instance();
    EXPECT_EQ(s.TAMBA_ADS_ANDROID, "t1");
    EXPECT_EQ(AdvertisementHandler::GetInstance().SilverkiteAppID, "s1");
    EXPECT_EQ(AdvertisementHandler::GetInstance().SilverkiteAppSignature, "s2");
    EXPECT_EQ(s.AD_UNIT_ID_ANDROID, "k1");
    EXPECT_EQ(s.AD_UNIT_ID_INTERSTETIAL_ANDROID, "k2");
    EXPECT_EQ(s.DUVESSA_APP_ID_ANDROID, "d1");
    EXPECT_EQ(s.DUVESSA_APP_ZONE_ID_ANDROID, "DUVESSA_APP_ZONE_ID_ANDROID") << "a later empty value keeps the old one";
    EXPECT_EQ(s.PELKO_APP_ID_ANDROID, "p1-later");
    EXPECT_EQ(s.PELKO_PLACEMENT_REFERENCE_ID_ANDROID, "p2");
    EXPECT_EQ(s.NIMBO_API_ANDROID, "n1");
}

TEST_F(AdvertisementHandlerTest, BrandDelayAndIconsAreRead) {
    AdState& state = AdInitializer::State();
    // The brand is matched without regard to case. Icons are found by their Icon element at any
    // depth below Icons, whatever the elements around them are called, and an entry without a
    // store link gets an empty one.
    HandlerFrom(Doc("<ApplicationBrandName Value=\"siteyardstudio\"/><AdShowDelay Value=\"12.5\"/>"
                    "<AdvertisementIcons><DelayPerAd Value=\"5\"/><Icons>"
                    "<A><Icon Value=\"http://h/1.png\"/><PlayStoreURL Value=\"market://1\"/></A>"
                    "<B><Deep><Icon Value=\"http://h/2.png\"/></Deep></B></Icons></AdvertisementIcons>"));
    EXPECT_EQ(VANTSettings::getAPPLICATION_UPLOAD_BRAND_ANDROID(), Brand::SiteYardStudio);
    EXPECT_FLOAT_EQ(VANTSettings::getAD_SHOW_DELAY(), 12.5f);
    EXPECT_FLOAT_EQ(state.DelayPerIconAd, 5.0f);
    ASSERT_EQ(state.Icons.size(), 2u);
    EXPECT_EQ(state.Icons.at(0).PlayStoreURL, "market://1");
    EXPECT_EQ(state.Icons.at(1).IconURL, "http://h/2.png");
    EXPECT_EQ(state.Icons.at(1).PlayStoreURL, "");
    EXPECT_TRUE(world.log().Contains("Setting Brand From XML SiteYardStudio"));

    // An unknown brand does not leave the earlier one in place; it falls back to GroundworksGames,
    // although SiteYardStudio was set just before.
    HandlerFrom(Doc("<ApplicationBrandName Value=\"Unknown Ltd\"/>"));
    EXPECT_EQ(VANTSettings::getAPPLICATION_UPLOAD_BRAND_ANDROID(), Brand::GroundworksGames);
    EXPECT_EQ(state.Icons.size(), 2u) << "icons are replaced only by a document that has them";
}

TEST_F(AdvertisementHandlerTest, NoticesAreSetOnlyByCompleteSections) {
    // This state is held outside the handler and survives each rebuild, so what one document sets
    // is still visible after the next one loads.
    AdState& state = AdInitializer::State();
    HandlerFrom(Doc("<UpdateVersionDialogue><SkipCount>2</SkipCount><Text>New!</Text></UpdateVersionDialogue>"));
    EXPECT_FALSE(state.ShouldShowUpdateDialogue) << "no LiveVersion, no update notice";

    // The same update section as above with LiveVersion added, so the version is the one thing
    // that can have switched the update notice on.
    HandlerFrom(Doc("<UpdateVersionDialogue><SkipCount>2</SkipCount><Text>New!</Text><LiveVersion Value=\"2.1\"/>"
                    "</UpdateVersionDialogue><InformationDialogue><Text>Hello</Text></InformationDialogue>"
                    "<PrivacyDialogue><Text>We care</Text><PrivacyURL>https://p.example/</PrivacyURL></PrivacyDialogue>"));
    EXPECT_TRUE(state.ShouldShowUpdateDialogue);
    EXPECT_EQ(state.UpdateDialogueSkipCount, 2);
    EXPECT_EQ(state.UpdateDialogueText, "New!");
    EXPECT_FLOAT_EQ(state.UpdateDialogueVersion, 2.1f);
    EXPECT_TRUE(state.ShouldShowInformationDialogue);
    EXPECT_EQ(state.InformationDialogueText, "Hello");
    EXPECT_TRUE(state.ShouldShowPrivacyDialogue);
    EXPECT_EQ(state.PrivacyDialogueURL, "https://p.example/");

    HandlerFrom(Doc(""));
    EXPECT_TRUE(state.ShouldShowUpdateDialogue) << "a document without the sections clears nothing";
    EXPECT_TRUE(state.ShouldShowPrivacyDialogue);
}

// --- A received copy ---

// Lets the writes handed over so far finish and forgets their syncs.
void FinishAndForget(std::vector<std::thread::id>& syncers, std::mutex& mutex) {
    // Wait before taking the mutex: the step hook locks the same mutex on the worker, so waiting
    // with it held could block both threads for good.
    DataFiles::FinishBackgroundWrites();
    std::lock_guard lock(mutex);
    syncers.clear();
}

TEST_F(AdvertisementHandlerTest, AcceptedCopyReplacesTheLocalFileByteForByte) {
    AdvertisementHandler& h = AdvertisementHandler::GetInstance();
    // The line endings, the comment, the tab and the trailing spaces would not survive parsing and
    // writing out again, so equality below shows that the received bytes themselves are stored.
    const std::string received = "<?xml version=\"1.0\"?>\r\n<Root>  <!-- kept -->\n" +
                                 EventXml("GameFail", {{"Pelko", 100}}) + "\t</Root>   \n";
    ASSERT_TRUE(h.ReadFileFromXMLData(received));
    EXPECT_EQ(ReadFile(LocalCopy()), received);
    ASSERT_EQ(h.AdEvents.size(), 1u);
    // A leftover temporary file would mean that the replacement had stopped halfway.
    EXPECT_FALSE(std::filesystem::exists(LocalCopy().string() + ".tmp"));
}

// The copy is written and synced on the data files' worker, never in the frame that asked for it; a read of
// it afterwards sees the new bytes.
TEST_F(AdvertisementHandlerTest, TheCopyIsSyncedOffTheCallingThread) {
    GW_TEST_NEEDS(Threads);
    std::mutex mutex;
    std::vector<std::thread::id> syncers;
    durable::SetStepHook([&](const std::string& step) {
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test that lets the other write steps pass unrecorded.
        if (step.rfind("sync ", 0) != 0) return;
        std::lock_guard lock(mutex);
        syncers.push_back(std::this_thread::get_id());
    });
    // The hook is already in place when the handler is built, so the syncs of its first copy are
    // recorded as well and have to be cleared before counting.
    AdvertisementHandler& h = AdvertisementHandler::GetInstance();
    FinishAndForget(syncers, mutex);  // the handler's own first copy
    const std::string received = Doc(EventXml("GameFail", {{"Pelko", 100}}));
    ASSERT_TRUE(h.ReadFileFromXMLData(received));
    // Read before the background writes are waited for, so the new text has to be visible even if
    // the write is still queued.
    EXPECT_EQ(DataFiles::ReadText(LocalCopy()), received);
    // Once the writes are finished the worker adds nothing more to the list, which is why it can
    // be read below without the lock.
    DataFiles::FinishBackgroundWrites();
    // The hook holds references to the local mutex and list, so it must be removed before they go
    // out of scope.
    durable::SetStepHook({});
    ASSERT_EQ(syncers.size(), 2u) << "the new bytes, then the folder";
    for (std::thread::id id : syncers) EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_TRUE(world.log().Contains("File written."));
}

TEST_F(AdvertisementHandlerTest, RejectedCopyChangesNothing) {
    const std::string good = Doc(EventXml("GameFail", {{"Pelko", 100}}));
    const std::string update = "<UpdateVersionDialogue><SkipCount>1</SkipCount><Text>t</Text></UpdateVersionDialogue>";
    // Beyond broken XML, the entries leave out a required name, number or text, or give a number
    // that cannot be used: 99999999999 is past the 32-bit limit of 2147483647, and nan is refused
    // although common number parsers accept it.
    const std::vector<std::string> rejected = {
        "",
        "not xml at all",
        "<Root><Advertisement Name=\"GameFail\"></Root>",
        Doc("<Advertisement><AdvertisementType Name=\"Korvo\"><Percentage>1</Percentage></AdvertisementType></Advertisement>"),
        Doc("<Advertisement Name=\"GameFail\"><AdvertisementType><Percentage>1</Percentage></AdvertisementType></Advertisement>"),
        Doc("<Advertisement Name=\"GameFail\"><AdvertisementType Name=\"Korvo\"/></Advertisement>"),
        Doc("<Advertisement Name=\"GameFail\"><AdvertisementType Name=\"Korvo\"><Percentage>half</Percentage></AdvertisementType></Advertisement>"),
        Doc("<Advertisement Name=\"GameFail\"><AdvertisementType Name=\"Korvo\"><Percentage>99999999999</Percentage></AdvertisementType></Advertisement>"),
        Doc("<FailureStack><AdvertisementType/></FailureStack>"),
        Doc("<UpdateVersionDialogue><Text>t</Text></UpdateVersionDialogue>"),
        Doc("<UpdateVersionDialogue><SkipCount>1</SkipCount></UpdateVersionDialogue>"),
        Doc("<UpdateVersionDialogue><SkipCount>x</SkipCount><Text>t</Text></UpdateVersionDialogue>"),
        Doc("<UpdateVersionDialogue><SkipCount>1</SkipCount><Text>t</Text><LiveVersion Value=\"v2\"/></UpdateVersionDialogue>"),
        Doc("<InformationDialogue/>"),
        Doc("<PrivacyDialogue><PrivacyURL>u</PrivacyURL></PrivacyDialogue>"),
        Doc("<PrivacyDialogue><Text>t</Text></PrivacyDialogue>"),
        Doc("<AdShowDelay Value=\"soon\"/>"),
        Doc("<AdShowDelay Value=\"nan\"/>"),
        Doc("<AdvertisementIcons><DelayPerAd Value=\"\"/></AdvertisementIcons>"),
        Doc(update + "<Advertisement Name=\"GameFail\"><AdvertisementType Name=\"Korvo\"/></Advertisement>"),
    };
    // One handler serves the whole loop, so anything a refused text left behind would also show up
    // in the passes after it.
    AdvertisementHandler& h = HandlerFrom(good);
    for (const std::string& text : rejected) {
        // Cleared on each pass so that the rejection line found below belongs to this text and not
        // to the one before.
        world.log().Clear();
        EXPECT_FALSE(h.ReadFileFromXMLData(text)) << text;
        EXPECT_EQ(ReadFile(LocalCopy()), good) << text;
        ASSERT_EQ(h.AdEvents.size(), 1u) << text;
        EXPECT_EQ(h.AdEvents.at(0)->DefinedName, AdvertisementEventType::GameFail) << text;
        EXPECT_FALSE(AdInitializer::State().ShouldShowUpdateDialogue) << text;
        EXPECT_TRUE(world.log().ContainsPart("Received ad settings rejected: ")) << text;
    }
}

// A hostile server's huge or binary value is named in a short, escaped line, never repeated whole.
TEST_F(AdvertisementHandlerTest, RejectedValuesAreCutAndEscapedInTheLog) {
    AdvertisementHandler& h = HandlerFrom(Doc(EventXml("GameFail", {{"Pelko", 100}})));
    // Twenty mebibytes of digits, 20971520 characters, far beyond what a log line should hold.
    const std::string huge(20 << 20, '7');
    // Each document is paired with a piece its log line must contain. The huge values need to show
    // just their beginning, while the character references in the last one turn into control bytes
    // and must be logged as \x1b and \x07.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {Doc("<AdShowDelay Value=\"" + huge + "x\"/>"), "AdShowDelay Value \"7777"},
        {Doc("<Advertisement Name=\"" + huge + "\"><AdvertisementType Name=\"Korvo\"><Percentage>x</Percentage>"
             "</AdvertisementType></Advertisement>"),
         "Percentage \"x\" of 7777"},
        {Doc("<AdShowDelay Value=\"a&#x1b;[2J&#x7;b\"/>"), "AdShowDelay Value \"a\\x1b[2J\\x07b\" is not a number"},
    };
    for (const auto& [text, part] : cases) {
        world.log().Clear();
        EXPECT_FALSE(h.ReadFileFromXMLData(text));
        ASSERT_FALSE(world.log().texts().empty());
        const std::string line = world.log().texts().back();
        // The failure text is cut to 300 characters so that a failing check does not itself print
        // the huge value.
        EXPECT_NE(line.find(part), std::string::npos) << line.substr(0, 300);
        EXPECT_LT(line.size(), 600u);
        // The cast matters where char is signed: a byte of 0x80 or more would be negative there
        // and wrongly count as a control character.
        for (char ch : line) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20) << line.substr(0, 300);
    }
}

}  // namespace
}  // namespace gw
