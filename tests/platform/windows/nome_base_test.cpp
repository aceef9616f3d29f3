// Windows only: the database name handed to the Firebird client. The client reads a name
// beginning with two backslashes as a server reached by named pipes, so the long-path
// form of a local folder would be a server named "?".
#include <gtest/gtest.h>

#include "platform/Plataforma.h"

TEST(NomeBaseParaCliente, TheLongPathFormBecomesThePlainOne) {
    const std::pair<const char*, const char*> casos[] = {
        {"\\\\?\\C:\\Prefeitura de São João\\KAVI 8\\ARQ2016\\KAVI2016.FDB",
         "C:\\Prefeitura de São João\\KAVI 8\\ARQ2016\\KAVI2016.FDB"},
        {"\\\\?\\unc\\servidor\\kavi\\ARQ2016\\KAVI2016.FDB", "\\\\servidor\\kavi\\ARQ2016\\KAVI2016.FDB"},
        {"C:\\KAVI_8\\ARQ2016\\KAVI2016.FDB", "C:\\KAVI_8\\ARQ2016\\KAVI2016.FDB"},
        {"srv/3050:C:\\KAVI_8\\ARQ2016\\KAVI2016.FDB", "srv/3050:C:\\KAVI_8\\ARQ2016\\KAVI2016.FDB"},
        {"\\\\servidor\\C:\\KAVI_8\\KAVI2016.FDB", "\\\\servidor\\C:\\KAVI_8\\KAVI2016.FDB"},
        {"\\\\?\\Volume{1234}\\KAVI2016.FDB", "\\\\?\\Volume{1234}\\KAVI2016.FDB"},
    };
    for (const auto& [nome, esperado] : casos) EXPECT_EQ(kavi::plataforma::nomeBaseParaCliente(nome), esperado) << nome;
}
