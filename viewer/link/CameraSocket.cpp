#include "viewer/link/CameraSocket.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

#include <QThread>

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

// The window grants; a socket's reading thread checks its own requests.
std::mutex& grantsLock()
{
    static std::mutex lock;
    return lock;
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
    const std::lock_guard<std::mutex> hold(grantsLock());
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
    const std::lock_guard<std::mutex> hold(grantsLock());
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
    const std::lock_guard<std::mutex> hold(grantsLock());
    grants().clear();
}

namespace {

constexpr size_t kPasswordWidth = sizeof(Password);
// The mail server's and the ISP's login passwords are text(16).
constexpr size_t kLoginPasswordWidth = 16;

constexpr SecretField kSecretFields[] = {
    {Kind::LoginRequest, std::nullopt, 21, kPasswordWidth},
    // The supervisor password, or the RZ62 panel's in its switch frames.
    {Kind::CommandRequest, std::nullopt, 7, kPasswordWidth},
    {Kind::SetupRequest, std::nullopt, 4, kPasswordWidth},
    // The new public and supervisor passwords of a network record.
    {Kind::SetupRequest, Setup::WriteNetwork, 32, kPasswordWidth},
    {Kind::SetupRequest, Setup::WriteNetwork, 40, kPasswordWidth},
    {Kind::MailRequest, std::nullopt, 4, kPasswordWidth},
    // The SMTP password of the long mail record.
    {Kind::MailRequest, Mail::Write, 161, kLoginPasswordWidth},
    {Kind::GprsRequest, std::nullopt, 4, kPasswordWidth},
    // The ISP login password of the GPRS record.
    {Kind::GprsRequest, Gprs::Write, 52, kLoginPasswordWidth},
    // The RZ62 panel's password.
    {Kind::NameBlockRequest, std::nullopt, 4, kPasswordWidth},
};

}  // namespace

std::span<const SecretField> SecretFields()
{
    return kSecretFields;
}

std::optional<size_t> PasswordOffset(uint8_t kind)
{
    for (const SecretField& field : kSecretFields)
        if (field.Kind == kind && !field.Sub)
            return field.Offset;
    return std::nullopt;
}

}  // namespace CameraPasswords

bool CameraSocket::Send(const CameraEndpoint& to, std::span<const uint8_t> datagram)
{
    if (!to.Usable())
        return false;
    if (BeforeSend && QThread::currentThread() == thread())
        BeforeSend(to);
    const uint8_t kind = datagram.size() > 1 ? datagram[1] : 0;
    const uint8_t sub = datagram.size() > 2 ? datagram[2] : 0;
    std::vector<uint8_t> blanked;
    for (const CameraPasswords::SecretField& field : CameraPasswords::SecretFields()) {
        if (field.Kind != kind || (field.Sub && *field.Sub != sub) || datagram.size() <= field.Offset)
            continue;
        const size_t width = std::min(field.Width, datagram.size() - field.Offset);
        if (CameraPasswords::BelongsTo(datagram.subspan(field.Offset, width), to))
            continue;
        if (blanked.empty())
            blanked.assign(datagram.begin(), datagram.end());
        std::fill_n(blanked.begin() + static_cast<std::ptrdiff_t>(field.Offset), width, 0);
    }
    return sendTo(*to.Address(), static_cast<uint16_t>(to.Port()),
                  blanked.empty() ? datagram : std::span<const uint8_t>(blanked));
}

}  // namespace viewer::link
