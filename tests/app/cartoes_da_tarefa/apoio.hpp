#pragma once
// Actions and task runs written the short way the card tests need.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/registros/acao_da_ia.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"

namespace teste {

inline zerezi::AcaoDaIa acao(const std::string& ferramenta, bool ok = true, const std::string& detalhe = "",
                             const std::string& diferenca = "", const std::string& saida = "") {
  zerezi::AcaoDaIa::Campos c;
  c.ferramenta = ferramenta;
  c.rotulo = ferramenta;
  c.ok = ok;
  c.detalhe = detalhe;
  c.diferenca = diferenca;
  c.saida = saida;
  return zerezi::AcaoDaIa(c);
}

inline zerezi::ExecucaoDaTarefa execucao(const std::string& json) {
  auto e = zerezi::ExecucaoDaTarefa::fromJson(json);
  EXPECT_TRUE(e) << json;
  return e.value_or(zerezi::ExecucaoDaTarefa{});
}

// A proof that holds: concluded, persisted, one action, one file kept.
inline constexpr const char* kProvaValida =
    R"({"estado":"concluida","tipo":"alteracao_codigo","persistencia_confirmada":true,"acoes_confirmadas":1,)"
    R"("arquivos_persistidos":["README.md"],"verificacoes":["ctest"],"falhas":[],"pendencias":[]})";

inline bool ehEdicao(const zerezi::AcaoDaIa& a) {
  return !a.diferenca().empty() && (a.ferramenta() == "editar_arquivo" || a.ferramenta() == "escrever_arquivo");
}

} // namespace teste
