#pragma once
// The parsed ad settings document, process-wide. Read at creation from the local copy in the persistent data
// folder, else the packaged copy, else the built-in document is written for the next launch; replaced once
// per run by the server copy (LoadAdvertisementSettingsOnline).
#include <memory>
#include <string>
#include <string_view>

#include "ads/advertisement_event.h"
#include "ads/advertisement_types.h"
#include "platform/core/array.h"
#include "platform/core/routine.h"

namespace pugi {
class xml_document;
class xml_node;
}

namespace gw {

class AdvertisementHandler {
public:
    static AdvertisementHandler& GetInstance();
    // Drops the handler; the next GetInstance() builds a new one from the files (a fresh run in tests).
    static void DestroyInstance();
    static bool HasInstance();

    std::string PersistanceStoragePath;
    // Shared so that a moment in progress keeps its event when a new document replaces the list.
    Array<std::shared_ptr<AdvertisementEvent>> AdEvents;
    Array<AdvertisementType> FailureStack;
    // The Silverkite network's own app id and signature, handed to it when it is created.
    std::string SilverkiteAppID;
    std::string SilverkiteAppSignature;

    // Applies a parsed document. Call only with a document that passed ValidateDocument.
    void LoadAdsSettingsFromXMLDocument(const pugi::xml_document& document);
    // Parses, checks, applies and stores a received copy; false (logged, nothing changed) when rejected.
    bool ReadFileFromXMLData(const std::string& text);
    // Replaces the local copy with text through a temporary file, so a failed write never leaves a
    // half-written or empty copy. False when the write failed (logged).
    bool ReplaceLocalXMLFileWithFileData(const std::string& text);

    // Empty when the package identifier is unusable as a file name.
    std::string GetAdSettingsPersistanceSotorageLocalFilePath() const;
    std::string GetAdSettingsAssetsFilePath() const;
    static const char* GetFileXMLData();

    // Fetches the server copy (package, then the account's default copy); ends with
    // AdInitializer::AdFileDidLoaded() unless a received copy was rejected.
    Routine LoadAdvertisementSettingsOnline();

    std::shared_ptr<AdvertisementEvent> GetAdvertisementEventWithType(AdvertisementEventType type) const;
    AdvertisementType GetAdTypeToShowAtAdEvent(AdvertisementEventType type) const;
    bool TestExistanceIconAdAtAdEvent(AdvertisementEventType type) const;

    static AdvertisementEventType GetAdEventType(std::string_view name);
    static AdvertisementType GetAdType(std::string_view name);

    // The error that makes a document unusable (a missing required part or a non-number), empty when fine.
    static std::string ValidateDocument(const pugi::xml_document& document);
    // Only [A-Za-z0-9._-], not empty, no "..": the package names files and server paths.
    static bool IsSafePackageName(std::string_view package);
    static const Array<AdvertisementType>& DefaultFailureStack();

private:
    AdvertisementHandler();
    bool LoadFromFile(const std::string& path, pugi::xml_document& into, std::string& text) const;
    // The elements of a settings document, one reader each (LoadAdsSettingsFromXMLDocument calls them).
    void ReadIcons(pugi::xml_node root);
    void ReadEvents(pugi::xml_node root);
    void ReadFailureStack(pugi::xml_node root);
    void ReadIds(pugi::xml_node root);
    void ReadBrand(pugi::xml_node root);
    void ReadAdDelay(pugi::xml_node root);
    void ReadUpdateNotice(pugi::xml_node root);
    void ReadInformationNotice(pugi::xml_node root);
    void ReadPrivacyNotice(pugi::xml_node root);
};

}  // namespace gw
