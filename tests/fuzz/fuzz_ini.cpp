// Settings.ini: the INI reader and the settings read from it, the way a
// start-up loads them from a file.
#include "FuzzSupport.h"
#include "core/IniFile.h"
#include "core/SettingsModel.h"
#include "core/SettingsStore.h"

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The seed script asks for the settings as the program writes them.
    if (const char *out = std::getenv("QUILLON_FUZZ_SEED_OUT")) {
        QFile file(QString::fromLocal8Bit(out));
        if (file.open(QIODevice::WriteOnly))
            file.write(cq::WriteSettings(cq::SettingsModel {}).ToBytes());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const cq::IniFile ini = cq::IniFile::FromBytes(fuzz::Bytes(data, size));
    cq::SettingsModel model;
    cq::ReadSettings(ini, model);
    (void)ini.ToBytes();
    return 0;
}
