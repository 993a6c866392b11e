// What can be done remotely with a conversation's work, from what is online.
#include <gtest/gtest.h>

#include "core/missoes/capacidades_remotas.hpp"

namespace zerezi {
namespace {

TEST(CapacidadesRemotas, OnlyCodeModeWithAProjectReachesAnythingAndOnlyALanFolderIsControlled) {
  struct Caso {
    const char* nome;
    SituacaoRemota s;
    bool acompanhar, controlar, executar;
  };
  const Caso casos[] = {
      {"no code mode", {.codigo = false, .executorOnline = true, .local = true, .redeOnline = true, .temProjeto = true,
                        .sshConectado = true}, false, false, false},
      {"no project", {.codigo = true, .executorOnline = true, .local = true, .redeOnline = true, .temProjeto = false,
                      .sshConectado = true}, false, false, false},
      {"a local folder", {.codigo = true, .local = true, .temProjeto = true}, false, false, true},
      {"a LAN folder online", {.codigo = true, .redeOnline = true, .temProjeto = true}, true, true, true},
      {"an SSH terminal", {.codigo = true, .temProjeto = true, .sshConectado = true}, true, false, true},
      {"an external executor", {.codigo = true, .executorOnline = true, .temProjeto = true}, true, false, true},
      {"nothing online", {.codigo = true, .temProjeto = true}, false, false, false},
  };
  for (const auto& c : casos) {
    const auto r = capacidadesRemotasPara(c.s);
    EXPECT_EQ(r.acompanhar, c.acompanhar) << c.nome;
    EXPECT_EQ(r.controlar, c.controlar) << c.nome;
    EXPECT_EQ(r.executar, c.executar) << c.nome;
    EXPECT_EQ(r.motivo, c.executar ? "" : "Nenhum executor compatível está online para esta conversa.") << c.nome;
  }
}

} // namespace
} // namespace zerezi
