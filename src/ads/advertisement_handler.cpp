/*
 * Loads the ad settings from XML and answers which network a moment should use. The constructor
 * tries the stored local copy, then the packaged one; LoadAdvertisementSettingsOnline later brings
 * a server document that is applied over them. Files and server text pass the same two gates,
 * Parse and ValidateDocument, before LoadAdsSettingsFromXMLDocument hands them to one reader per
 * element. The results are spread over this object (moments, failure stack, Silverkite ids), the
 * AdState of AdInitializer (icons, notices) and VANTSettings (the other ids, brand, delay).
 * AdFileDidLoaded must come after the apply, since the ads start from these values.
 */
#include "ads/advertisement_handler.h"

#include <filesystem>

#include <pugixml.hpp>

#include <optional>
#include <sstream>
#include <utility>

#include "ads/ad_document_text.h"
#include "ads/ad_initializer.h"
#include "ads/vant_settings.h"
#include "platform/core/log.h"
#include "platform/net/data_files.h"
#include "platform/net/web_request.h"
#include "platform/storage/data_folders.h"

namespace gw {
namespace {

using ad_document::Descendants;
using ad_document::EqualsIgnoreCase;
using ad_document::InnerText;
using ad_document::ParseDecimal;
using ad_document::ParseInt;

// The one slot behind GetInstance, DestroyInstance and HasInstance. As a function-local static it
// is made on first use, so it does not depend on the start-up order of other globals.
std::unique_ptr<AdvertisementHandler>& TheInstance() {
    static std::unique_ptr<AdvertisementHandler> instance;
    return instance;
}

// Must itself pass Parse and ValidateDocument, because it is written as the local file and read
// back through LoadFromFile like any other copy. Moments without a SkipCount, such as GameFail,
// are accepted and skip 0 calls.
constexpr const char* kBuiltInDocument = R"(<?xml version="1.0" encoding="utf-8"?>
<QuillMarks_SERVER>
  <Advertisement Name="GameComplete">
    <SkipCount>0</SkipCount>
    <AdvertisementType Name="TambaAd">
      <Percentage>50</Percentage>
    </AdvertisementType>
    <AdvertisementType Name="Korvo">
      <Percentage>50</Percentage>
    </AdvertisementType>
  </Advertisement>
  <Advertisement Name="GameFail">
    <AdvertisementType Name="TambaAd">
      <Percentage>50</Percentage>
    </AdvertisementType>
    <AdvertisementType Name="Korvo">
      <Percentage>50</Percentage>
    </AdvertisementType>
  </Advertisement>
  <Advertisement Name="PlayButtonPress">
    <AdvertisementType Name="Silverkite">
      <Percentage>100</Percentage>
    </AdvertisementType>
  </Advertisement>
  <Advertisement Name="GameplayHome">
    <AdvertisementType Name="TambaAd">
      <Percentage>50</Percentage>
    </AdvertisementType>
    <AdvertisementType Name="Korvo">
      <Percentage>50</Percentage>
    </AdvertisementType>
  </Advertisement>
</QuillMarks_SERVER>
)";

// A missing attribute, like a null node, reads as the empty string. Code that must tell missing
// from empty tests attribute() itself, as ValidateDocument does for Name.
std::string Attr(pugi::xml_node n, const char* name) { return n.attribute(name).value(); }

// The string_view makes this a comparison of characters; two plain char pointers would compare
// addresses. The type test keeps out text and comment nodes, which children() also returns.
bool IsNamed(pugi::xml_node n, const char* name) {
    return n.type() == pugi::node_element && std::string_view(n.name()) == name;
}

// Parses text as a whole document; the parser's complaint on failure.
std::string Parse(const std::string& text, pugi::xml_document& doc) {
    // load_buffer parses its own copy of the bytes, so the document stays usable after text is
    // gone. An empty result means success, which lets callers chain ValidateDocument on the same
    // string.
    const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
    if (r) return {};
    return std::string("not well-formed XML: ") + r.description() + " at offset " + std::to_string(r.offset);
}

// Adds the slash only when the base lacks one, so both ways of writing the setting give the same
// address. An empty base gives an empty address, which callers take as "no server".
std::string ServerAddress(const std::string& fileName) {
    std::string base = VANTSettings::getAD_SETTINGS_SERVER_URL();
    if (base.empty()) return {};
    if (base.back() != '/') base += '/';
    return base + "advertisement_settings/" + fileName;
}

// An empty address (no package identifier) is a failed request.
std::shared_ptr<WebRequest> Request(const std::string& address) {
    // Callers must test the pointer before awaiting or reading it, as null stands for a request
    // that was never sent.
    if (address.empty()) return nullptr;
    return WebRequests::GetText(address);
}

// The identifier becomes part of file paths and of the server address, so each of those goes
// through this check. An unusable one turns into the empty string, the single case callers have to
// handle.
std::string PackageOrEmpty() {
    std::string package = VANTSettings::getANDROID_PACKAGE();
    if (!AdvertisementHandler::IsSafePackageName(package)) return {};
    return package;
}

// A received document can be any size: the log keeps its start, cut on a character boundary, and its
// length.
constexpr std::size_t kLoggedDocumentBytes = 4096;

// Taken by value because the text is cut in place. The length is noted before the cut, since the
// message reports the full size. Bytes of the form 10xxxxxx continue a UTF-8 character: if byte
// 4096 is the second byte of a two-byte character, cut steps back to 4095 and the whole character
// is left out.
std::string ClippedForLog(std::string text) {
    if (text.size() <= kLoggedDocumentBytes) return text;
    const std::size_t total = text.size();
    std::size_t cut = kLoggedDocumentBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    return text + "... (" + std::to_string(total) + " bytes)";
}

// The received text for the log, with the keys it may carry (the Silverkite signature, the analytics key)
// hidden. A text that does not parse is only measured: it could hold a key anywhere.
std::string RedactedForLog(const std::string& text) {
    // Works on a separate parse of the text, so hiding the keys here does not touch the document
    // that is applied later.
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) return "(" + std::to_string(text.size()) + " bytes, not XML)";
    for (pugi::xml_node n : Descendants(doc, "AdvertisementIDName")) {
        const std::string name = Attr(n, "Name");
        // Matches on the id's name alone, whatever network it stands under. An id that must stay
        // out of the log has to be added here as well as in ReadIds.
        if (name != "AppSignature" && name != "NimboAPI") continue;
        // Everything inside a key element goes, however many values a crafted document puts there.
        while (n.first_child()) n.remove_child(n.first_child());
        // The next attribute is fetched before the current one is removed, because a removed
        // attribute can no longer lead to its neighbour. Name is kept so that the log still shows
        // which id was present.
        for (pugi::xml_attribute a = n.first_attribute(); a;) {
            pugi::xml_attribute next = a.next_attribute();
            if (std::string_view(a.name()) != "Name") n.remove_attribute(a);
            a = next;
        }
        // Added whether or not the element held anything, so the log does not tell a filled key
        // from an empty one.
        n.append_child("Value").append_child(pugi::node_pcdata).set_value("(hidden)");
    }
    // Raw format writes no indentation or line breaks of its own, and no_declaration stops the
    // writer from adding an XML header. Clipping comes last, after the keys are gone, so a cut
    // cannot leave part of one behind.
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return ClippedForLog(out.str());
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Creation and the three sources

AdvertisementHandler& AdvertisementHandler::GetInstance() {
    // The slot is filled only after the constructor has returned. Nothing the constructor calls
    // may ask for GetInstance, or it would find the slot still empty and start another
    // construction inside the first.
    auto& instance = TheInstance();
    if (!instance) {
        log::Info("Creating Ads Handler Instance");
        instance.reset(new AdvertisementHandler());
    }
    log::Info("returning instance");
    return *instance;
}

// References taken from GetInstance dangle after this. The next GetInstance builds a new handler
// and reads the files again, while values already put into AdState and VANTSettings stay as they
// are.
void AdvertisementHandler::DestroyInstance() { TheInstance().reset(); }
// Asks without creating, unlike GetInstance, whose first call reads files and applies settings.
bool AdvertisementHandler::HasInstance() { return TheInstance() != nullptr; }

AdvertisementHandler::AdvertisementHandler() {
    log::Info("Advertisement Handler Constructor");
    if (DataFolders::HasCurrent())
        PersistanceStoragePath = DataFolders::Current().persistent.string();
    else
        log::Error("No data folders set up; ad settings files are neither read nor written");
    pugi::xml_document doc;
    std::string text;
    // The path is built from PersistanceStoragePath, so this has to follow the assignment above.
    // It is empty when there is no data folder or no usable package identifier, and the local
    // source is then passed over.
    const std::string local = GetAdSettingsPersistanceSotorageLocalFilePath();
    if (!IsSafePackageName(VANTSettings::getANDROID_PACKAGE()))
        log::Error("Ad settings package identifier {} is not a usable file name; no ad settings file is read",
                   log::Quote(VANTSettings::getANDROID_PACKAGE()));

    log::Info("Trying to Read Persistance Storage {}", local);
    // The local copy comes first because it holds the last accepted server document. As long as it
    // parses and validates, the packaged file is not read, so a changed packaged file has no
    // effect on a device that already has a local copy.
    bool loaded = !local.empty() && LoadFromFile(local, doc, text);
    if (loaded) log::Info("Read File Done");

    if (!loaded) {
        log::Error("No File Found At Persistance Storage... Trying To Save Assets File To Storage");
        const std::string packaged = GetAdSettingsAssetsFilePath();
        log::Info("Trying to Read {}", packaged);
        loaded = !packaged.empty() && LoadFromFile(packaged, doc, text);
        if (loaded) {
            // Stores the text exactly as it was read, not a rewritten document, so the next launch
            // finds it as the local copy. A failure here is only logged: the settings are already
            // in doc and can still be applied.
            if (!ReplaceLocalXMLFileWithFileData(text)) log::Error("Could not store the packaged ad settings copy");
            log::Info("Read File Done");
        }
    }

    if (!loaded) {
        log::Error("No File Found At Assets As Well... Trying To Save Hard Coded XML To Storage");
        doc.reset();
        if (!local.empty()) ReplaceLocalXMLFileWithFileData(GetFileXMLData());
    }

    log::Info("Offline File With Data is :( Still Working");
    LoadAdsSettingsFromXMLDocument(doc);
    log::Info("Loading Of All Files Done");
}

// On success into holds the document and text the raw file content. On failure text is left alone,
// so the caller can go on to the next source with the same two variables.
bool AdvertisementHandler::LoadFromFile(const std::string& path, pugi::xml_document& into, std::string& text) const {
    const std::optional<std::string> content = DataFiles::ReadText(path);
    if (!content) {
        // No local copy yet is the normal first launch; a file that is there but unreadable is an error.
        std::error_code ec;
        // The error_code form does not throw. If the check itself fails it answers false, and the
        // file is then logged as absent.
        if (std::filesystem::exists(path, ec)) {
            log::Error("Cannot read {}", path);
        } else {
            log::Info("No ad settings file at {}", path);
        }
        return false;
    }
    into.reset();
    std::string problem = Parse(*content, into);
    // Validation runs only on a document that parsed, so the log shows the first real cause and
    // the checks never walk a half-read tree.
    if (problem.empty()) problem = ValidateDocument(into);
    if (!problem.empty()) {
        // A copy the game cannot use is treated as a missing one, so the next source is tried.
        log::Error("Ad settings file {} refused: {}", path, problem);
        into.reset();
        return false;
    }
    text = *content;
    return true;
}

// For the package com.example.game this is the persistent folder followed by
// /com.example.game.xml. The same path serves reading and writing, so what
// ReplaceLocalXMLFileWithFileData stores is what the next constructor looks for.
std::string AdvertisementHandler::GetAdSettingsPersistanceSotorageLocalFilePath() const {
    const std::string package = PackageOrEmpty();
    if (package.empty() || PersistanceStoragePath.empty()) return {};
    return PersistanceStoragePath + "/" + package + ".xml";
}

// Asks DataFolders directly, as the packaged folder is not kept in a member. An empty result means
// there is no packaged source to try.
std::string AdvertisementHandler::GetAdSettingsAssetsFilePath() const {
    const std::string package = PackageOrEmpty();
    if (package.empty() || !DataFolders::HasCurrent()) return {};
    return DataFolders::Current().packaged.string() + "/VANTAds/ManualXML/" + package + ".xml";
}

const char* AdvertisementHandler::GetFileXMLData() { return kBuiltInDocument; }

// Allows letters, digits, dot, underscore and hyphen, with no two dots in a row. Without
// separators or ".." the name stays a single file name inside its folder: com.example.game passes,
// while a/b and a..b fail. The explicit ranges do not depend on the locale, as isalnum would.
bool AdvertisementHandler::IsSafePackageName(std::string_view package) {
    if (package.empty() || package.find("..") != std::string_view::npos) return false;
    for (char c : package) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// True means the write was handed to the worker, not that the file exists yet; false means there
// was no path to write to. The callback captures nothing, so it does not matter if this handler is
// destroyed before the write ends.
bool AdvertisementHandler::ReplaceLocalXMLFileWithFileData(const std::string& text) {
    log::Info("File write Start");
    const std::string local = GetAdSettingsPersistanceSotorageLocalFilePath();
    if (local.empty()) {
        log::Error("No local ad settings file to write (no data folder, or an unusable package identifier)");
        return false;
    }
    // Written beside and renamed over the old copy, so a failed write keeps the old copy whole; on the data
    // files' worker, as the write syncs the disk twice and this runs inside a frame. The worker logs a
    // failure.
    DataFiles::WriteTextInBackground(local, text, [](bool written) {
        if (written) log::Info("File written.");
    });
    return true;
}

// Everything that can refuse the text happens before the first change, so a rejected document
// alters neither the settings nor the local file. The result tells only whether the text was
// accepted; a failed store does not turn it into false.
bool AdvertisementHandler::ReadFileFromXMLData(const std::string& text) {
    pugi::xml_document doc;
    std::string problem = Parse(text, doc);
    if (problem.empty()) problem = ValidateDocument(doc);
    if (!problem.empty()) {
        log::Error("Received ad settings rejected: {}", problem);
        return false;
    }
    LoadAdsSettingsFromXMLDocument(doc);
    ReplaceLocalXMLFileWithFileData(text);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// The server copy

Routine AdvertisementHandler::LoadAdvertisementSettingsOnline() {
    // Reaches the handler through GetInstance after every wait rather than through this.
    const std::string package = PackageOrEmpty();
    // Both strings are locals of the routine and so survive its waits. The address is empty for an
    // unusable package as well as for a missing server setting, and the log below tells the two
    // apart.
    const std::string address = package.empty() ? std::string() : ServerAddress(package + ".xml");
    // No server configured is not a failed fetch: nothing is asked, and the ads start from the local copy.
    if (address.empty()) {
        log::Info(package.empty() ? "No usable package identifier: no server copy is requested"
                                  : "No ad settings server address is set: no server copy is requested");
        AdInitializer::AdFileDidLoaded();
        co_return;
    }
    log::Info("Requesting For Online File");
    std::shared_ptr<WebRequest> request = Request(address);
    // The routine is suspended here and the game goes on, so the handler may have been replaced by
    // the time it resumes. The request is held by a shared_ptr in the routine, which keeps it
    // alive across the wait.
    if (request) co_await *request;

    if (request && request->ok()) {
        const std::string text = request->text();
        log::Info("Tring To Read From{}", address);
        log::Info("{}", RedactedForLog(text));
        if (!GetInstance().ReadFileFromXMLData(text)) co_return;
    } else {
        if (request) log::Info("{}", request->error());
        // Read after the first wait, so it is the brand AdState holds at this moment. It picks the
        // account-wide document that stands in when the package has none of its own.
        const std::string account = EnumName(AdInitializer::State().ApplicationUploadBrand);
        const std::string fallback = package.empty() ? std::string() : ServerAddress("Default_" + account + ".xml");
        log::Info("No Ads File With Package Name Found  Trying To Read Default XML File With Path {}", fallback);
        std::shared_ptr<WebRequest> second = Request(fallback);
        if (second) co_await *second;
        if (!second || !second->ok()) {
            // Two failed requests are not the end of the ads: control goes on to AdFileDidLoaded,
            // and they start from the settings already in place.
            log::Error("Error Retrieving Server Ads File");
        } else {
            const std::string text = second->text();
            log::Info("{}", RedactedForLog(text));
            if (!GetInstance().ReadFileFromXMLData(text)) co_return;
        }
    }
    // Comes after the document is applied, because the controller copies the network ids out of
    // VANTSettings when it initializes; an earlier call would pick up the ids from before the
    // fetch.
    AdInitializer::AdFileDidLoaded();
}

// ---------------------------------------------------------------------------------------------------------
// Checking a document

std::string AdvertisementHandler::ValidateDocument(const pugi::xml_document& document) {
    // Returns the first problem found, or an empty string when the document can be used. One
    // problem refuses the whole document, so the readers never apply half of one. Faults the
    // readers can absorb are not checked here, for example a moment's SkipCount that is not an
    // integer.
    const pugi::xml_node root = document;
    // An empty or missing Value passes, because ReadAdDelay leaves the delay unchanged in that
    // case.
    for (pugi::xml_node n : Descendants(root, "AdShowDelay")) {
        const std::string v = Attr(n, "Value");
        if (!v.empty() && !ParseDecimal(v)) return "AdShowDelay Value " + log::Quote(v) + " is not a number";
        break;  // only the first one is read
    }
    // Stops after the first section, as ReadIcons uses no other. If ReadIcons ever reads more of
    // them, this break has to go as well.
    for (pugi::xml_node icons : Descendants(root, "AdvertisementIcons")) {
        for (pugi::xml_node c : icons.children()) {
            if (IsNamed(c, "DelayPerAd") && !ParseDecimal(Attr(c, "Value")))
                return "DelayPerAd Value " + log::Quote(Attr(c, "Value")) + " is not a number";
        }
        break;
    }
    // Name is tested as an attribute, so an empty name passes and only an absent one is refused.
    // Percentages are checked one by one; nothing here asks that those of a moment add up to 100.
    for (pugi::xml_node ad : Descendants(root, "Advertisement")) {
        if (!ad.attribute("Name")) return "an Advertisement has no Name";
        const std::string event = Attr(ad, "Name");
        for (pugi::xml_node entry : ad.children("AdvertisementType")) {
            if (!entry.attribute("Name")) return "an entry of " + log::Clip(event) + " has no Name";
            const pugi::xml_node pct = entry.child("Percentage");
            if (!pct)
                return "entry " + log::Clip(Attr(entry, "Name")) + " of " + log::Clip(event) + " has no Percentage";
            if (!ParseInt(InnerText(pct)))
                return "Percentage " + log::Quote(InnerText(pct)) + " of " + log::Clip(event) + " is not an integer";
        }
    }
    // Only AdvertisementType entries are looked at. Elements with other names inside the stack are
    // not a reason to refuse the document.
    for (pugi::xml_node stack : Descendants(root, "FailureStack"))
        for (pugi::xml_node entry : stack.children("AdvertisementType"))
            if (!entry.attribute("Name")) return "a FailureStack entry has no Name";
    // Every section is checked, even though a later one can replace what an earlier one sets.
    // LiveVersion may be missing: such a section is valid, and ReadUpdateNotice then sets nothing
    // from it.
    for (pugi::xml_node d : Descendants(root, "UpdateVersionDialogue")) {
        if (!d.child("SkipCount")) return "UpdateVersionDialogue has no SkipCount";
        if (!ParseInt(InnerText(d.child("SkipCount"))))
            return "UpdateVersionDialogue SkipCount " + log::Quote(InnerText(d.child("SkipCount"))) +
                   " is not an integer";
        if (!d.child("Text")) return "UpdateVersionDialogue has no Text";
        for (pugi::xml_node c : d.children("LiveVersion"))
            if (!ParseDecimal(Attr(c, "Value")))
                return "LiveVersion Value " + log::Quote(Attr(c, "Value")) + " is not a number";
    }
    // A bad earlier section refuses the document too, although only the last one is shown. The
    // same holds for PrivacyDialogue below.
    for (pugi::xml_node d : Descendants(root, "InformationDialogue"))
        if (!d.child("Text")) return "InformationDialogue has no Text";
    for (pugi::xml_node d : Descendants(root, "PrivacyDialogue")) {
        if (!d.child("Text")) return "PrivacyDialogue has no Text";
        if (!d.child("PrivacyURL")) return "PrivacyDialogue has no PrivacyURL";
    }
    return {};
}

// ---------------------------------------------------------------------------------------------------------
// Applying a document

// The document is applied element by element, in this order (the log follows it). Each element's reader
// changes only what that element sets.
void AdvertisementHandler::LoadAdsSettingsFromXMLDocument(const pugi::xml_document& document) {
    // Runs once for the local settings and again for a server document, over the values already
    // there. The moments and the failure stack are replaced each time, even by a document that has
    // none. Icons, ids, brand, delay and notices change only when the document sets them, so a
    // notice from the local copy stays when the server copy leaves it out.
    const pugi::xml_node root = document;
    ReadIcons(root);
    ReadEvents(root);
    ReadFailureStack(root);
    ReadIds(root);
    ReadBrand(root);
    ReadAdDelay(root);
    ReadUpdateNotice(root);
    ReadInformationNotice(root);
    ReadPrivacyNotice(root);

    // ReadEvents fills in the percentages but not the range limits, so these are worked out here,
    // before any moment can draw from the new lists.
    for (auto& ev : AdEvents) ev->RefreshAdvertisementRandomRangeLimits();

    log::Info("Failure Stack Will Be");
    for (AdvertisementType t : FailureStack) log::Info("{}", EnumName(t));
}

namespace {
// The "Value" attribute of the first element of this name anywhere in the document, or "".
std::string FirstValue(pugi::xml_node root, const char* name) {
    // An absent element and an empty Value both give "", so the callers treat the two alike and
    // keep the current setting.
    const auto found = Descendants(root, name);
    return found.empty() ? std::string() : Attr(found.front(), "Value");
}
}  // namespace

// "AdvertisementIcons": the first section's delay per icon ad and its icon list.
void AdvertisementHandler::ReadIcons(pugi::xml_node root) {
    AdState& state = AdInitializer::State();
    if (const auto iconSections = Descendants(root, "AdvertisementIcons"); !iconSections.empty()) {
        log::Info("Using Ads From XML");
        // Children are taken in document order, so if Icons or DelayPerAd appears twice the later
        // one wins. A section without Icons keeps the present list, while an empty Icons element
        // clears it.
        for (pugi::xml_node c : iconSections.front().children()) {
            if (IsNamed(c, "DelayPerAd")) {
                const std::string v = Attr(c, "Value");
                state.DelayPerIconAd = ParseDecimal(v).value_or(0.0f);
                log::Info("Delay {}", v);
            } else if (IsNamed(c, "Icons")) {
                Array<IconAd> icons;
                for (pugi::xml_node icon : c.children()) {
                    // Skips text and comments only: an element of any name counts as one icon
                    // entry. An entry lacking its image or store address is still added, with that
                    // string empty.
                    if (icon.type() != pugi::node_element) continue;
                    IconAd ad;
                    const auto img = Descendants(icon, "Icon");
                    const auto store = Descendants(icon, "PlayStoreURL");
                    if (!img.empty()) ad.IconURL = Attr(img.front(), "Value");
                    if (!store.empty()) ad.PlayStoreURL = Attr(store.front(), "Value");
                    log::Info("Icon {}", ad.IconURL);
                    log::Info("URL {}", ad.PlayStoreURL);
                    icons.push_back(std::move(ad));
                }
                state.Icons = std::move(icons);
            }
        }
    }
}

// "Advertisement": every moment with its skip count and weighted networks; replaces the moments.
void AdvertisementHandler::ReadEvents(pugi::xml_node root) {
    // The new list is built apart and swapped in at the end. An event already handed out by
    // GetAdvertisementEventWithType stays valid after the swap, because its holder shares
    // ownership.
    Array<std::shared_ptr<AdvertisementEvent>> events;
    for (pugi::xml_node ad : Descendants(root, "Advertisement")) {
        auto ev = std::make_shared<AdvertisementEvent>();
        ev->RawName = Attr(ad, "Name");
        // A name that matches no known moment becomes Default and the event is kept; RawName still
        // holds the name as written.
        ev->DefinedName = GetAdEventType(ev->RawName);
        if (const pugi::xml_node skip = ad.child("SkipCount"); !skip) {
            log::Error("No SkipCount for {}; it stays 0", log::Clip(ev->RawName));
        } else if (const auto n = ParseInt(InnerText(skip))) {
            ev->SkipCount = *n;
        } else {
            log::Error("SkipCount {} of {} is not an integer; it stays 0", log::Quote(InnerText(skip)),
                       log::Clip(ev->RawName));
        }
        log::Info("I Am Event Of Name {} Skip Count {}", ev->RawName, ev->SkipCount);
        for (pugi::xml_node entry : ad.children("AdvertisementType")) {
            AdvertisementInfo info;
            info.RawType = Attr(entry, "Name");
            info.Type = GetAdType(info.RawType);
            // ValidateDocument has already refused entries whose Percentage is missing or not an
            // integer, so the 0 is only a fallback.
            info.Percentage = ParseInt(InnerText(entry.child("Percentage"))).value_or(0);
            ev->Advertisements.push_back(std::move(info));
        }
        events.push_back(std::move(ev));
    }
    AdEvents = std::move(events);
}

// "FailureStack": the networks tried in turn after a failure (every section, in order), else the default.
void AdvertisementHandler::ReadFailureStack(pugi::xml_node root) {
    const auto stacks = Descendants(root, "FailureStack");
    // Sizes the stack before it is filled. The count takes in elements of every name, the fill
    // only AdvertisementType, so next cannot run past the end. With three elements of which one
    // has another name, the stack has three places and the last stays NONE.
    std::size_t total = 0;
    for (pugi::xml_node s : stacks)
        for (pugi::xml_node c : s.children())
            if (c.type() == pugi::node_element) ++total;
    if (total > 0) {
        log::Info("Reading Failure Stack From Online File");
        Array<AdvertisementType> stack(total, AdvertisementType::NONE);
        std::size_t next = 0;
        for (pugi::xml_node s : stacks)
            for (pugi::xml_node c : s.children("AdvertisementType")) stack.at(next++) = GetAdType(Attr(c, "Name"));
        FailureStack = std::move(stack);
    } else {
        // Assigns a copy of the shared default. This also undoes a stack set by an earlier
        // document when the new one has none.
        FailureStack = DefaultFailureStack();
    }
}

// "AdvertisementIDs": the networks' identifiers; an empty or absent one keeps the built-in value.
void AdvertisementHandler::ReadIds(pugi::xml_node root) {
    log::Info("Trying To Read Ad Ids");
    const auto idSections = Descendants(root, "AdvertisementIDs");
    // Values are gathered first and applied afterwards, so each setting is written at most once
    // per document. An unset optional means the id did not appear at all.
    struct Collected {
        std::optional<std::string> tamba, skAppId, skSignature, korvoBanner, korvoInter, duAppId, duZone, pelkoApp,
            pelkoPlacement, nimbo;
    } ids;
    if (!idSections.empty()) {
        log::Info("Using Ads From XML");
        for (pugi::xml_node section : idSections) {
            for (pugi::xml_node entry : section.children("AdvertisementID")) {
                const std::string network = Attr(entry, "Name");
                for (pugi::xml_node idName : entry.children("AdvertisementIDName")) {
                    const std::string name = Attr(idName, "Name");
                    const std::string value = InnerText(idName.child("Value"));
                    // Network and id name must both match exactly, case included; an AppID under
                    // DuVessa, for example, is ignored. Each match overwrites the one before, so
                    // the last wins even when it is empty: a banner id given first as "a" and then
                    // as "" ends up empty, and the current value is kept.
                    auto take = [&](const char* net, const char* id, std::optional<std::string>& into) {
                        if (network == net && name == id) into = value;
                    };
                    take("TambaAd", "TambaAds", ids.tamba);
                    take("Silverkite", "AppID", ids.skAppId);
                    take("Silverkite", "AppSignature", ids.skSignature);
                    take("Korvo", "KorvoAdUnitBannerID", ids.korvoBanner);
                    take("Korvo", "KorvoAdUnitInterstetialID", ids.korvoInter);
                    take("DuVessa", "DuVessaAppID", ids.duAppId);
                    take("DuVessa", "DuVessaAppZoneID", ids.duZone);
                    take("Pelko", "PelkoAppIDs", ids.pelkoApp);
                    take("Pelko", "PelkoPlacementReferenceID", ids.pelkoPlacement);
                    take("Nimbo", "NimboAPI", ids.nimbo);
                }
            }
        }
    } else {
        log::Info("Using Hard Coded Ads {}", 0);
    }
    // An id that is present but empty is treated like an absent one, so a document cannot blank an
    // identifier.
    auto apply = [](const std::optional<std::string>& v, auto&& set) {
        if (v && !v->empty()) set(*v);
    };
    apply(ids.tamba, [](const std::string& v) { VANTSettings::SetTAMBA_ADS_ANDROID(v); });
    // The two Silverkite values live in this handler and go away with it; the other ids are put
    // into VANTSettings and outlast DestroyInstance.
    apply(ids.skAppId, [this](const std::string& v) { SilverkiteAppID = v; });
    apply(ids.skSignature, [this](const std::string& v) { SilverkiteAppSignature = v; });
    apply(ids.korvoBanner, [](const std::string& v) { VANTSettings::SetAD_UNIT_ID_ANDROID(v); });
    apply(ids.korvoInter, [](const std::string& v) { VANTSettings::SetAD_UNIT_ID_INTERSTETIAL_ANDROID(v); });
    apply(ids.duAppId, [](const std::string& v) { VANTSettings::SetDUVESSA_APP_ID_ANDROID(v); });
    apply(ids.duZone, [](const std::string& v) { VANTSettings::SetDUVESSA_APP_ZONE_ID_ANDROID(v); });
    apply(ids.pelkoApp, [](const std::string& v) { VANTSettings::SetPELKO_APP_ID_ANDROID(v); });
    apply(ids.pelkoPlacement, [](const std::string& v) { VANTSettings::SetPELKO_PLACEMENT_REFERENCE_ID_ANDROID(v); });
    apply(ids.nimbo, [](const std::string& v) { VANTSettings::SetNIMBO_API_ANDROID(v); });
}

// "ApplicationBrandName": the publisher account, by name whatever its case.
void AdvertisementHandler::ReadBrand(pugi::xml_node root) {
    const std::string brand = FirstValue(root, "ApplicationBrandName");
    if (!brand.empty()) {
        // A name that matches no entry still sets the brand, to this one. Only a missing or empty
        // name leaves the present brand alone.
        Brand account = Brand::GroundworksGames;  // the entry for names that match none
        for (const auto& [name, value] : TypeOf<Brand>().enumerators) {
            if (EqualsIgnoreCase(name, brand)) {
                account = static_cast<Brand>(value);
                break;
            }
        }
        VANTSettings::SetAPPLICATION_UPLOAD_BRAND_ANDROID(account);
        log::Info("Setting Brand From XML {}", EnumName(account));
    } else {
        log::Info("No Brand Passed In XML");
    }
}

// "AdShowDelay": the least time between two moments' ads, when it reads as a number.
void AdvertisementHandler::ReadAdDelay(pugi::xml_node root) {
    // Without a usable number the setter is not called, so the delay keeps the value it had.
    const std::string delay = FirstValue(root, "AdShowDelay");
    if (!delay.empty())
        if (const auto d = ParseDecimal(delay)) VANTSettings::SetAD_SHOW_DELAY(*d);
}

// "UpdateVersionDialogue": the update notice; the last one with a live version wins.
void AdvertisementHandler::ReadUpdateNotice(pugi::xml_node root) {
    AdState& state = AdInitializer::State();
    if (const auto updates = Descendants(root, "UpdateVersionDialogue"); !updates.empty()) {
        log::Info("Using UpdateDialogue From XML");
        // Each section with a live version overwrites the fields of the one before. With versions
        // 1.2 and 1.4 and a third section that has none, the notice keeps the text, skip count and
        // version of the 1.4 section.
        for (pugi::xml_node d : updates) {
            const std::string skip = InnerText(d.child("SkipCount"));
            const std::string text = InnerText(d.child("Text"));
            std::string version;
            bool found = false;
            // Within one section the last LiveVersion counts.
            for (pugi::xml_node c : d.children()) {
                if (IsNamed(c, "LiveVersion")) {
                    version = Attr(c, "Value");
                    found = true;
                }
            }
            log::Info("Update Dialue Values Are {} | {} | {} | {}", found ? "True" : "False", version, skip, text);
            if (found) {
                log::Info("Setting Ad Initializer ");
                // Only records that the document asks for the notice. Whether it is due in this
                // run is left to DecideStartUpNotices, so these fields must be set before LoadAds
                // runs.
                state.ShouldShowUpdateDialogue = true;
                state.UpdateDialogueSkipCount = ParseInt(skip).value_or(0);
                state.UpdateDialogueText = text;
                state.UpdateDialogueVersion = ParseDecimal(version).value_or(0.0f);
            }
        }
    }
}

// "InformationDialogue": the information notice, from the last one.
void AdvertisementHandler::ReadInformationNotice(pugi::xml_node root) {
    AdState& state = AdInitializer::State();
    // Nothing here clears the flag: a document without this element leaves a notice set by an
    // earlier document in force.
    if (const auto infos = Descendants(root, "InformationDialogue"); !infos.empty()) {
        log::Info("Using Information Dialogue From XML");
        state.ShouldShowInformationDialogue = true;
        state.InformationDialogueText = InnerText(infos.back().child("Text"));
    }
}

// "PrivacyDialogue": the privacy notice and its page, from the last one.
void AdvertisementHandler::ReadPrivacyNotice(pugi::xml_node root) {
    AdState& state = AdInitializer::State();
    if (const auto privacy = Descendants(root, "PrivacyDialogue"); !privacy.empty()) {
        log::Info("Using Privacy Dialogue From XML");
        // ValidateDocument requires both Text and PrivacyURL to be present, but either may be
        // empty, and an empty string is then stored as it is.
        const std::string text = InnerText(privacy.back().child("Text"));
        const std::string url = InnerText(privacy.back().child("PrivacyURL"));
        log::Info("Privacy Dialue Values Are {} | {}", text, url);
        state.ShouldShowPrivacyDialogue = true;
        state.PrivacyDialogueText = text;
        state.PrivacyDialogueURL = url;
    }
}

const Array<AdvertisementType>& AdvertisementHandler::DefaultFailureStack() {
    // Made once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. The order matters, as it is the order in which the networks are tried.
    static const Array<AdvertisementType> stack{AdvertisementType::Pelko, AdvertisementType::TambaAd,
                                                AdvertisementType::MeriVale, AdvertisementType::DuVessa,
                                                AdvertisementType::Korvo};
    return stack;
}

// ---------------------------------------------------------------------------------------------------------
// Lookups

std::shared_ptr<AdvertisementEvent> AdvertisementHandler::GetAdvertisementEventWithType(
    AdvertisementEventType type) const {
    // The first match wins: if a document names the same moment twice, the later one is loaded but
    // never returned here. Asking for Default gives the first event whose name was not recognised.
    for (const auto& ev : AdEvents)
        if (ev->DefinedName == type) return ev;
    return nullptr;
}

AdvertisementType AdvertisementHandler::GetAdTypeToShowAtAdEvent(AdvertisementEventType type) const {
    const std::string name = EnumName(type);
    log::Info("Get Ad Type {}", name);
    const auto ev = GetAdvertisementEventWithType(type);
    if (!ev) {
        log::Info("No Ad Event With Type {} Added. Please Ad One(If Required)", name);
        return AdvertisementType::NONE;
    }
    // Not a plain query, in spite of the const: each call moves the moment's stored skip counter.
    // Ask once per moment that really happens, and not just to look.
    return ev->GetRandomAdTypeShownThisTime();
}

bool AdvertisementHandler::TestExistanceIconAdAtAdEvent(AdvertisementEventType type) const {
    // Icon ads are asked for separately because the draw answers NONE for a moment that holds
    // nothing else. A moment the document does not define has no icon ad.
    const auto ev = GetAdvertisementEventWithType(type);
    return ev && ev->TestExistenceOfAdvertisement(AdvertisementType::IconAd);
}

AdvertisementEventType AdvertisementHandler::GetAdEventType(std::string_view name) {
    for (const auto& [n, v] : TypeOf<AdvertisementEventType>().enumerators) {
        // Default is the answer for "no match" and not a name to look for, so it is passed over; a
        // document that writes "Default" gets the same value from the last line.
        if (v == static_cast<int>(AdvertisementEventType::Default)) continue;
        if (EqualsIgnoreCase(n, name)) return static_cast<AdvertisementEventType>(v);
    }
    return AdvertisementEventType::Default;
}

AdvertisementType AdvertisementHandler::GetAdType(std::string_view name) {
    for (const auto& [n, v] : TypeOf<AdvertisementType>().enumerators)
        if (EqualsIgnoreCase(n, name)) return static_cast<AdvertisementType>(v);
    // An unknown or misspelled network name counts as Korvo and is not dropped. This holds for the
    // entries of a moment and for those of the failure stack, so a new network must be added to
    // the enum before documents name it.
    return AdvertisementType::Korvo;
}

}  // namespace gw
