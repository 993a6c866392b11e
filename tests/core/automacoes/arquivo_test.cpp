// The automations file: what a record writes and reads back, what a damaged
// file costs, and the store's changes with their refusals.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/core/automacoes/apoio.hpp"

namespace fs = std::filesystem;
using nlohmann::json;
using zerezi::Automacao;
using zerezi::FrequenciaAutomacao;
using zerezi::NovaAutomacao;

namespace {

class ArquivoDeAutomacoes : public teste::ComAutomacoes {
protected:
  zerezi::Automacao criar(NovaAutomacao nova) { return base::rodar(loja.criar(std::move(nova))); }
  NovaAutomacao nova(std::string titulo = "Resumo") {
    return {.conversaId = " c1 ", .frequencia = FrequenciaAutomacao::diariamente, .instrucao = "  resuma o dia  ",
            .modelo = " m ", .perfil = " revisor ", .proximaExecucao = 1'700'000'000'000, .provedorId = " p ",
            .titulo = std::move(titulo)};
  }
  std::vector<fs::path> copiasCorrompidas() const {
    std::vector<fs::path> r;
    for (const auto& e : fs::directory_iterator(pastaDoArquivo()))
      if (e.path().filename().string().starts_with("automations.json.corrupt-")) r.push_back(e.path());
    return r;
  }
  json registro(std::string id) {
    return {{"id", id}, {"titulo", "T"}, {"instrucao", "faça"}, {"conversa_id", "c1"},
            {"frequencia", "diariamente"}, {"proxima_execucao", 1'700'000'000'000}};
  }
};

TEST_F(ArquivoDeAutomacoes, OArquivoEUmaLinhaQueOJsonToolLeEVoltaIgual) {
  acertarRelogio(1'700'000'000'123);
  auto a = criar(nova());
  EXPECT_EQ(a.id, "auto-1700000000123000");
  auto b = criar(nova("   "));
  EXPECT_EQ(b.titulo, "Automação");
  EXPECT_NE(b.id, a.id); // the same instant still gives two ids
  EXPECT_EQ(notificacoes, 2);
  EXPECT_EQ(sincronias, 2);

  const std::string texto = teste::lerArquivo(arquivo());
  EXPECT_EQ(texto.find('\n'), std::string::npos);
  gchar* saida = nullptr;
  gint estado = -1;
  const std::string comando = "python3 -m json.tool " + arquivo();
  ASSERT_TRUE(g_spawn_command_line_sync(comando.c_str(), &saida, nullptr, &estado, nullptr));
  g_free(saida);
  EXPECT_EQ(estado, 0);

  const auto raiz = nlohmann::ordered_json::parse(texto);
  EXPECT_EQ(raiz["versao"], 1);
  EXPECT_EQ(raiz["apagadas"], nlohmann::ordered_json::object());
  std::vector<std::string> chaves;
  for (const auto& [k, _] : raiz["automacoes"][0].items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"id", "intervalo_minutos", "titulo", "instrucao", "conversa_id",
                                              "frequencia", "proxima_execucao", "ativa", "executando", "execucoes",
                                              "perfil", "provedor_id", "modelo", "revisao", "pendente_sync",
                                              "executar_agora_em", "executar_agora_confirmado_em"}));
  const auto& primeiro = raiz["automacoes"][0];
  EXPECT_EQ(primeiro["instrucao"], "resuma o dia");
  EXPECT_EQ(primeiro["conversa_id"], "c1");
  EXPECT_EQ(primeiro["perfil"], "revisor");
  EXPECT_EQ(primeiro["frequencia"], "diariamente");

  zerezi::Automacoes outra;
  outra.agora = loja.agora;
  base::rodar(outra.carregar());
  ASSERT_EQ(outra.itens().size(), 2u);
  EXPECT_EQ(outra.itens()[0].toJson(), a.toJson());
  EXPECT_EQ(outra.itens()[1].toJson(), b.toJson());
  base::rodar(outra.encerrar());
}

TEST_F(ArquivoDeAutomacoes, CadaRegistroELidoComoGuardado) {
  auto com = [&](std::string id, json mudancas) {
    json r = registro(std::move(id));
    r.merge_patch(mudancas);
    return r;
  };
  json semProxima = registro("sem-proxima");
  semProxima.erase("proxima_execucao");
  gravarArquivo({
      semProxima,
      com("proxima-zero", {{"proxima_execucao", 0}}),
      com("caixa", {{"frequencia", "Diariamente"}}),
      com("sem-instrucao", {{"instrucao", "   "}}),
      com("curto", {{"frequencia", "aCadaHora"}, {"intervalo_minutos", 5}}),
      com("longo", {{"intervalo_minutos", 1'000'000.7}}),
      com("padrao", json::object()),
      com("textos", {{"ativa", "false"}, {"pendente_sync", "false"}, {"titulo", 5}, {"id", "  textos "}}),
      com("desligada", {{"ativa", false}, {"pendente_sync", false}}),
      com("rodava", {{"executando", true}, {"ultimo_estado", "rodando"}, {"ultima_execucao", nullptr}}),
  });
  base::rodar(loja.carregar());

  std::map<std::string, Automacao> lidas;
  for (const auto& a : loja.itens()) lidas[a.id] = a;
  std::vector<std::string> ids;
  for (const auto& a : loja.itens()) ids.push_back(a.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"curto", "longo", "padrao", "textos", "desligada", "rodava"}));

  EXPECT_EQ(lidas["curto"].intervaloMinutos, 15);
  EXPECT_EQ(lidas["longo"].intervaloMinutos, 525'600);
  EXPECT_EQ(lidas["padrao"].intervaloMinutos, 60);
  EXPECT_TRUE(lidas["textos"].ativa);
  EXPECT_TRUE(lidas["textos"].pendenteSync);
  EXPECT_EQ(lidas["textos"].titulo, "5");
  EXPECT_FALSE(lidas["desligada"].ativa);
  EXPECT_FALSE(lidas["desligada"].pendenteSync);
  EXPECT_FALSE(lidas["rodava"].executando);
  EXPECT_EQ(lidas["rodava"].ultimoEstado, "interrompida");
  EXPECT_FALSE(lidas["rodava"].ultimaExecucao.has_value());

  // The account's copy keeps a run under way as it was.
  auto daConta = Automacao::fromJson(com("x", {{"executando", true}, {"ultimo_estado", "rodando"}}), false);
  ASSERT_TRUE(daConta);
  EXPECT_TRUE(daConta->executando);
  EXPECT_EQ(daConta->ultimoEstado, "rodando");
  EXPECT_THROW(Automacao::fromJson(com("x", {{"execucoes", "3"}})), std::invalid_argument);
  EXPECT_THROW(Automacao::fromJson(com("x", {{"proxima_execucao", 9e18}})), std::out_of_range);
}

TEST_F(ArquivoDeAutomacoes, UmArquivoIlegivelECopiadoAntesDeSerSubstituido) {
  fs::create_directories(pastaDoArquivo());
  teste::escreverArquivo(arquivo(), "{isto não é json");
  base::rodar(loja.carregar());
  EXPECT_TRUE(loja.itens().empty());
  auto copias = copiasCorrompidas();
  ASSERT_EQ(copias.size(), 1u);
  EXPECT_EQ(teste::lerArquivo(copias[0].string()), "{isto não é json");
  EXPECT_EQ(teste::lerArquivo(arquivo()), "{isto não é json"); // left until the next change
  auto invalido = eventosDoLog("automacoes_estado_invalido");
  ASSERT_EQ(invalido.size(), 1u);
  EXPECT_EQ(invalido[0]["nivel"], "erro");
  EXPECT_EQ(invalido[0]["dados"]["copia_preservada"], copias[0].string());
  EXPECT_FALSE(invalido[0]["dados"]["erro"].get<std::string>().empty());

  criar(nova());
  EXPECT_EQ(lerArquivo()["automacoes"].size(), 1u);
  EXPECT_EQ(copiasCorrompidas().size(), 1u);
}

TEST_F(ArquivoDeAutomacoes, OQueSeLeuAntesDeUmCampoEstragadoFica) {
  json estragado = registro("b");
  estragado["revisao"] = "2";
  fs::create_directories(pastaDoArquivo());
  json raiz = {{"versao", 1}, {"automacoes", {registro("a"), estragado, registro("c")}}, {"apagadas", {{" x ", 4}}}};
  teste::escreverArquivo(arquivo(), raiz.dump());
  base::rodar(loja.carregar());
  ASSERT_EQ(loja.itens().size(), 1u);
  EXPECT_EQ(loja.itens()[0].id, "a");
  EXPECT_EQ(copiasCorrompidas().size(), 1u);
  EXPECT_EQ(eventosDoLog("automacoes_estado_invalido").size(), 1u);
}

TEST_F(ArquivoDeAutomacoes, SemCopiaOArquivoIlegivelNuncaESobrescrito) {
  // A folder where the file should be: it can be neither read nor copied.
  fs::create_directories(arquivo() + "/dentro");
  base::rodar(loja.carregar());
  EXPECT_EQ(eventosDoLog("automacoes_estado_backup_falhou").size(), 1u);
  ASSERT_EQ(eventosDoLog("automacoes_estado_invalido").size(), 1u);
  EXPECT_FALSE(eventosDoLog("automacoes_estado_invalido")[0]["dados"].contains("copia_preservada"));

  EXPECT_ANY_THROW(criar(nova()));
  EXPECT_EQ(loja.itens().size(), 1u); // the change stays in memory
  EXPECT_TRUE(fs::is_directory(arquivo()));

  // Once the obstacle is gone the next save goes through.
  fs::remove_all(arquivo());
  base::rodar(loja.definirAtiva(loja.itens()[0].id, false));
  EXPECT_EQ(lerArquivo()["automacoes"][0]["ativa"], false);
}

TEST_F(ArquivoDeAutomacoes, ApagadasFicamNoArquivoComARevisaoDeQuandoSairam) {
  Automacao a = Automacao::fromJson(registro("a")).value();
  a.revisao = 3;
  loja.incluirParaTestes(a);
  base::rodar(loja.excluir("a"));
  EXPECT_TRUE(loja.itens().empty());
  EXPECT_EQ(lerArquivo()["apagadas"], (json{{"a", 3}}));

  zerezi::Automacoes outra;
  base::rodar(outra.carregar());
  using Apagada = std::pair<std::string, std::int64_t>;
  EXPECT_EQ(std::vector<Apagada>(outra.apagadas.begin(), outra.apagadas.end()), (std::vector<Apagada>{{"a", 3}}));
  base::rodar(outra.encerrar());
}

TEST_F(ArquivoDeAutomacoes, RecusasDeixamTudoComoEstava) {
  try {
    criar({.conversaId = "c1", .instrucao = "  \n "});
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Automação precisa de conversa e instrução.");
  }
  EXPECT_THROW(criar({.conversaId = " ", .instrucao = "x"}), std::invalid_argument);
  EXPECT_TRUE(loja.itens().empty());
  EXPECT_FALSE(fs::exists(arquivo()));

  auto a = criar(nova());
  try {
    base::rodar(loja.atualizar({.id = "outra", .instrucao = "x"}));
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Automação inválida ou sem instrução.");
  }
  EXPECT_THROW(base::rodar(loja.atualizar({.id = a.id, .instrucao = " "})), std::invalid_argument);

  Automacao rodando = loja.itens()[0];
  loja.esvaziarParaTestes();
  rodando.executando = true;
  loja.incluirParaTestes(rodando);
  try {
    base::rodar(loja.atualizar({.id = a.id, .instrucao = "outra coisa"}));
    ADD_FAILURE();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Não é possível editar uma automação em execução.");
  }
  EXPECT_EQ(loja.itens()[0].instrucao, "resuma o dia");
  EXPECT_EQ(loja.itens()[0].revisao, 0);
}

TEST_F(ArquivoDeAutomacoes, EditarTrocaSoOQueFoiDado) {
  auto a = criar(nova());
  base::rodar(loja.definirAtiva(a.id, false));
  base::rodar(loja.atualizar({.id = a.id, .frequencia = FrequenciaAutomacao::aCadaHora, .instrucao = " nova ",
                              .proximaExecucao = 5, .titulo = " ", .intervaloMinutos = 1, .perfil = "",
                              .modelo = " m2 "}));
  auto b = loja.porId(a.id).value();
  EXPECT_EQ(b.revisao, 1);
  EXPECT_EQ(b.titulo, "Automação");
  EXPECT_EQ(b.instrucao, "nova");
  EXPECT_EQ(b.intervaloMinutos, 15);
  EXPECT_EQ(b.perfil, "");
  EXPECT_EQ(b.provedorId, "p");
  EXPECT_EQ(b.modelo, "m2");
  EXPECT_EQ(b.proximaExecucao, 5);
  EXPECT_FALSE(b.ativa);
  EXPECT_TRUE(b.pendenteSync);
  EXPECT_EQ(lerArquivo()["automacoes"][0]["instrucao"], "nova");
}

TEST_F(ArquivoDeAutomacoes, SalvamentosSeguemEmOrdemEOUltimoEscreveOEstadoMaisNovo) {
  auto a = criar(nova());
  auto b = criar(nova("Outra"));
  // Started together: each change lands in memory before its save runs.
  int prontas = 0;
  auto contar = [&prontas](base::Tarefa<void> t) -> base::Tarefa<void> {
    co_await std::move(t);
    ++prontas;
  };
  base::disparar(contar(loja.definirAtiva(a.id, false)), "desligar");
  base::disparar(contar(loja.excluir(b.id)), "excluir");
  base::disparar(contar(loja.definirAtiva(a.id, true)), "religar");
  base::rodar(loja.encerrar());
  EXPECT_EQ(prontas, 3);
  const auto raiz = lerArquivo();
  ASSERT_EQ(raiz["automacoes"].size(), 1u);
  EXPECT_EQ(raiz["automacoes"][0]["ativa"], true);
  EXPECT_TRUE(raiz["apagadas"].contains(b.id));
}

} // namespace
