// Fuzz target for the settings records: every record is read from the
// same bytes, written back into a buffer of the same length, and the texts
// are turned into Latin-1 as the dialogs show them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "viewer/link/SettingsRecords.h"

using namespace viewer::link;

namespace {

template <class Record>
void roundTrip(std::span<const uint8_t> in)
{
    const Record r = Record::decode(in);
    std::vector<uint8_t> out(in.size());
    r.encode(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> in(data, size);
    roundTrip<NetworkSettingsRecord>(in);
    roundTrip<MailSettingsRecord>(in);
    roundTrip<StatusRecord>(in);
    roundTrip<SecuritySettingsRecord>(in);
    roundTrip<ScheduleClockRecord>(in);
    roundTrip<MotionUponTriggerRecord>(in);
    roundTrip<GprsSettingsRecord>(in);
    const auto status = StatusRecord::decode(in);
    if (status.year)
        (void)status.year->text();
    if (const auto pw = NetworkSettingsRecord::decode(in).publicPassword)
        (void)PasswordText(*pw);
    return 0;
}
