#include "platform/sim/SimOs.h"
#include "tests/conformance/World.h"

namespace pelvane::conformance {
namespace {

using namespace platform;

class SimWorld final : public World {
public:
    SimWorld()
    {
        os_.PutResource(std::string("CONFORMANCEBLOB"), RtRcData, {kBlobText.begin(), kBlobText.end()});
        os_.PutResource(std::string("CONFORMANCEBLOB"), std::string("BLOBTYPE"), {kBlobText.begin(), kBlobText.end()});
        os_.AddFolder(kScratch);
    }
    platform::Os& Os() override { return os_; }
    std::string ScratchFolder() override { return kScratch; }
    void PutFile(const std::string& path, const std::string& bytes) override
    {
        os_.PutFile(path, {bytes.begin(), bytes.end()});
    }
    std::optional<std::string> ReadFile(const std::string& path) override
    {
        const auto* bytes = os_.FileBytes(path);
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    }
    void SetReadOnly(const std::string& path) override { os_.SetReadOnly(path); }
    std::shared_ptr<void> HoldOpen(const std::string& path) override
    {
        os_.HoldOpen(path);
        return std::shared_ptr<void>(nullptr, [this, path](void*) { os_.HoldOpen(path, false); });
    }
    std::vector<std::string> FilesIn(const std::string& folder) override { return os_.FilesIn(folder); }
    void HardLink(const std::string& path, const std::string& existing) override { os_.AddHardLink(path, existing); }
    void FolderLink(const std::string& path, const std::string& target) override { os_.AddLink(path, target); }
    void FileLink(const std::string& path, const std::string& target) override { os_.AddLink(path, target); }
    Status Move(const std::string& from, const std::string& to) override { return os_.MoveAsUser(from, to); }
    void GiveToAnotherUser(const std::string& path) override { os_.SetOwner(path, "S-1-5-21-1-2-3-1001"); }
    bool KeepsDacls() override { return true; }
    std::optional<Dacl> ProtectedDacl(const std::string& path) override { return os_.DaclOf(path); }
    Dacl InheritedEntries(const std::string& path) override { return os_.InheritedDaclOf(path); }
    void DeleteKeyTree(Handle root, const std::string& path, std::uint32_t view) override
    {
        const std::string base = root == hkey::LocalMachine ? "HKLM\\" : "HKCU\\";
        std::string full = base + path;
        if (root == hkey::LocalMachine && view == access::Wow64_32Key) {
            full = "HKLM\\Software\\Wow6432Node\\" + path.substr(path.find('\\') + 1);
        }
        os_.RemoveKey(full);
    }
    std::shared_ptr<void> RegistryLink(const std::string& userKey, const std::string& machineKey) override
    {
        os_.AddKeyLink("HKCU\\" + userKey, "HKLM\\" + machineKey);
        return std::shared_ptr<void>(&os_, [userKey](SimOs* os) { os->RemoveKey("HKCU\\" + userKey); });
    }

    std::unique_ptr<BoxWatch> WatchBoxes() override
    {
        class Watch final : public BoxWatch {
        public:
            explicit Watch(const SimOs& os) : os_(os), before_(Shown()) {}
            int Count() override { return Shown() - before_; }

        private:
            int Shown() const
            {
                return static_cast<int>(os_.messageBoxes.size() + os_.taskDialogs.size() + os_.messageWindows.size());
            }
            const SimOs& os_;
            int before_;
        };
        return std::make_unique<Watch>(os_);
    }

private:
    static constexpr const char* kScratch = "C:\\Scratch";
    SimOs os_;
};

}  // namespace

std::unique_ptr<World> MakeWorld() { return std::make_unique<SimWorld>(); }

}  // namespace pelvane::conformance
