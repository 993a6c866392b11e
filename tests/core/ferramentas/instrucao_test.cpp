// The tool-use paragraph of the system prompt follows the tools offered.
#include <gtest/gtest.h>

#include "core/ferramentas/executor/instrucao_de_ferramentas.hpp"
#include "core/ferramentas/executor/textos_da_instrucao.hpp"

namespace {

std::vector<zerezi::FerramentaSpec> especs(std::initializer_list<const char*> nomes) {
  std::vector<zerezi::FerramentaSpec> r;
  for (const char* n : nomes) r.push_back({n, "", {}});
  return r;
}

TEST(InstrucaoDeFerramentas, SegueAsFerramentasOferecidasEOProjeto) {
  namespace i = zerezi::instrucao;
  EXPECT_EQ(zerezi::instrucaoDeFerramentas({}, std::nullopt), "");
  EXPECT_EQ(zerezi::instrucaoDeFerramentas(especs({"pesquisar_internet", "ler_pagina"}), std::nullopt),
            std::string(i::kModoConversa) + "\n" + i::kWeb);
  EXPECT_EQ(zerezi::instrucaoDeFerramentas(especs({"ler_pagina", "cancelar_trabalho_em_segundo_plano"}), std::nullopt),
            std::string(i::kModoConversa) + "\n" + i::kDelegacao);

  zerezi::Projeto ssh;
  ssh.onde = zerezi::OndeMora::ssh;
  ssh.usuario = "dev";
  ssh.host = "srv";
  ssh.caminho = "/var/app";
  const std::string codigo =
      zerezi::instrucaoDeFerramentas(especs({"ler_arquivo", "pesquisar_internet", "delegar_em_segundo_plano"}), ssh);
  const std::string esperado = std::string(i::kAgir) + "\n" + i::kConferir + "\n" + i::kAlteracoes + "\n" + i::kPatch +
                               "\n" + i::kTestes + "\n" + i::kArquivoNovo + "\n" + i::kNotas +
                               "\nPasta de trabalho: dev@srv:/var/app\n" + i::kWeb + "\n" + i::kDelegacao;
  EXPECT_EQ(codigo, esperado);

  zerezi::Projeto local;
  local.caminho = "/home/ana/loja";
  const std::string aqui = zerezi::instrucaoDeFerramentas(especs({"rodar_comando"}), local);
  EXPECT_TRUE(aqui.ends_with("\nPasta de trabalho: /home/ana/loja")) << aqui;
}

} // namespace
