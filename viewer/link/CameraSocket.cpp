#include "viewer/link/CameraSocket.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace viewer::link {

namespace CameraPasswords {

namespace {

// Enough for every camera and secret a user types in one run; the oldest
// grant goes first.
constexpr size_t kMaxGrants = 256;

using Secret = std::vector<uint8_t>;

std::deque<std::pair<CameraEndpoint, Secret>>& grants()
{
    static std::deque<std::pair<CameraEndpoint, Secret>> all;
    return all;
}

Secret trimmed(std::span<const uint8_t> secret)
{
    size_t length = secret.size();
    while (length > 0 && secret[length - 1] == 0)
        --length;
    return Secret(secret.begin(), secret.begin() + static_cast<std::ptrdiff_t>(length));
}

}  // namespace

void Grant(const CameraEndpoint& camera, std::span<const uint8_t> secret)
{
    Secret key = trimmed(secret);
    if (key.empty() || !camera.Usable())
        return;
    auto& all = grants();
    const auto same = [&](const auto& g) { return g.first == camera && g.second == key; };
    all.erase(std::remove_if(all.begin(), all.end(), same), all.end());
    all.emplace_back(camera, std::move(key));
    while (all.size() > kMaxGrants)
        all.pop_front();
}

bool BelongsTo(std::span<const uint8_t> secret, const CameraEndpoint& camera)
{
    const Secret key = trimmed(secret);
    if (key.empty())
        return true;
    const auto& all = grants();
    return std::any_of(all.begin(), all.end(), [&](const auto& g) { return g.first == camera && g.second == key; });
}

void Grant(const CameraEndpoint& camera, const Password& password)
{
    Grant(camera, std::span<const uint8_t>(password));
}

bool BelongsTo(const Password& password, const CameraEndpoint& camera)
{
    return BelongsTo(std::span<const uint8_t>(password), camera);
}

void ForgetAll()
{
    grants().clear();
}

std::optional<size_t> PasswordOffset(uint8_t kind)
{
    switch (kind) {
    case Kind::LoginRequest:
        return 21;
    case Kind::CommandRequest:
        return 7;
    case Kind::SetupRequest:
    case Kind::MailRequest:
    case Kind::GprsRequest:
    case Kind::NameBlockRequest:
        return 4;
    default:
        return std::nullopt;
    }
}

}  // namespace CameraPasswords

bool CameraSocket::Send(const CameraEndpoint& to, std::span<const uint8_t> datagram)
{
    if (!to.Usable())
        return false;
    const uint8_t kind = datagram.size() > 1 ? datagram[1] : 0;
    const std::optional<size_t> offset = CameraPasswords::PasswordOffset(kind);
    if (offset && datagram.size() >= *offset + sizeof(Password)) {
        Password carried{};
        std::copy_n(datagram.begin() + static_cast<std::ptrdiff_t>(*offset), carried.size(), carried.begin());
        if (!CameraPasswords::BelongsTo(carried, to)) {
            std::vector<uint8_t> blanked(datagram.begin(), datagram.end());
            std::fill_n(blanked.begin() + static_cast<std::ptrdiff_t>(*offset), carried.size(), 0);
            return sendTo(*to.Address(), static_cast<uint16_t>(to.Port()), blanked);
        }
    }
    return sendTo(*to.Address(), static_cast<uint16_t>(to.Port()), datagram);
}

}  // namespace viewer::link
