#pragma once
// The missions file in a folder of the test's own, and the answers a cycle ends with.
#include <gtest/gtest.h>

#include <filesystem>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/fluxo.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "data/registros/message.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "tests/comum/arquivos.hpp"

namespace {

using nlohmann::ordered_json;
using zerezi::MissoesLongas;
namespace fs = std::filesystem;

struct Missoes : ::testing::Test {
  void SetUp() override {
    std::string modelo = (std::filesystem::temp_directory_path() / "missoes-XXXXXX").string();
    pasta = g_mkdtemp(modelo.data());
    MissoesLongas::instance().definirPastaParaTestes(pasta);
    arquivo = MissoesLongas::instance().caminhoDoArquivo();
  }
  void TearDown() override {
    base::rodar(MissoesLongas::instance().salvamentoPendente());
    MissoesLongas::instance().definirPastaParaTestes({});
    fs::remove_all(pasta);
  }
  void gravar(const ordered_json& missoes) {
    teste::escreverArquivo(arquivo, ordered_json{{"versao", 2}, {"missoes", missoes}, {"regressoes", ordered_json::array()}}.dump());
    base::rodar(MissoesLongas::instance().carregar());
  }
  static ordered_json missao(const std::string& conversa, const std::string& estado, std::int64_t iniciada = 1000) {
    return {{"id", "ml-1-" + conversa}, {"conversa_id", conversa}, {"pedido", "Suba o servidor"},
            {"iniciada_em", iniciada},  {"atualizada_em", iniciada}, {"estado", estado},
            {"ciclo", 2},               {"ultima_mensagem_id", "m1"}, {"marcos", ordered_json::array({{{"quando", 1}, {"ciclo", 1}, {"checkpoint", false}}})}};
  }
  ordered_json lido() { return ordered_json::parse(teste::lerArquivo(arquivo)); }
  std::string pasta;
  std::string arquivo;
};

zerezi::Message respostaDoCiclo(const std::string& id, const std::string& status, const char* execucao) {
  zerezi::Message m(id, "c1", "assistant", {zerezi::ContentPart::text("Feito.")}, 1, 1);
  m.status = status;
  if (execucao) m.execucao = zerezi::ExecucaoDaTarefa::fromJson(std::string(execucao));
  return m;
}

} // namespace
