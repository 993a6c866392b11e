// The guards and limits of a paired device's review, on checkpoint records
// built to the size that trips each limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/revisao_do_checkpoint.hpp"
#include "core/revisao_executor/revisao_do_executor.hpp"

namespace {

using Json = nlohmann::ordered_json;
using zerezi::ArquivoDoCheckpoint;
using zerezi::ArquivoParaRevisao;
using zerezi::TurnoRevisavel;

ArquivoDoCheckpoint arquivo(const std::string& caminho, const std::string& destino = "") {
  ArquivoDoCheckpoint a;
  a.caminho = caminho;
  a.caminhoDestino = destino;
  a.existia = true;
  a.hashAntes = "antes";
  a.hashDepois = "depois";
  return a;
}

TurnoRevisavel turno(const std::string& id, std::vector<ArquivoDoCheckpoint> arquivos) {
  TurnoRevisavel t{id, {}};
  t.checkpoint.id = id;
  t.checkpoint.criadoEm = 1000;
  t.checkpoint.arquivos = std::move(arquivos);
  return t;
}

class RevisaoDoExecutor : public ::testing::Test {
protected:
  zerezi::Projeto projeto(const std::string& caminho = "/proj") {
    zerezi::Projeto p;
    p.nome = "proj";
    p.caminho = caminho;
    return p;
  }

  zerezi::AcoesDaRevisao acoes() {
    zerezi::AcoesDaRevisao a;
    a.validar = [] {};
    a.arquivosRecusados = [] { return false; };
    a.listarTurnos = [this]() -> base::Tarefa<std::vector<TurnoRevisavel>> { co_return turnos; };
    a.revisarArquivo = [this](std::string, std::string) -> base::Tarefa<ArquivoParaRevisao> { co_return revisao; };
    a.aceitarTodas = [this](std::string id) -> base::Tarefa<void> {
      feitos.push_back("aceitarTodas " + id);
      co_return;
    };
    a.lerModo = [] { return false; };
    return a;
  }

  Json executar(Json payload, const std::string& raiz = "/proj") {
    zerezi::RevisaoDoExecutor r(projeto(raiz), acoes());
    return base::rodar(r.executar(std::move(payload)));
  }
  std::string erro(Json payload, const std::string& raiz = "/proj") {
    try {
      executar(std::move(payload), raiz);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  std::vector<TurnoRevisavel> turnos;
  ArquivoParaRevisao revisao;
  std::vector<std::string> feitos;
};

TEST_F(RevisaoDoExecutor, TheListingKeepsTheNewest40TurnsAnd200FilesEachAndSaysItCut) {
  for (int i = 0; i < 41; ++i) turnos.push_back(turno("m" + std::to_string(i), {arquivo("/proj/a.txt")}));
  Json r = executar({{"operation", "review.checkpoints"}});
  EXPECT_EQ(r["checkpoints"].size(), 40u);
  EXPECT_EQ(r["checkpoints"][0]["messageId"], "m0");
  EXPECT_TRUE(r["truncated"]);

  std::vector<ArquivoDoCheckpoint> muitos;
  for (int i = 0; i < 250; ++i) muitos.push_back(arquivo("/proj/f" + std::to_string(i) + ".txt"));
  turnos = {turno("m", muitos)};
  r = executar({{"operation", "review.checkpoints"}});
  EXPECT_EQ(r["checkpoints"][0]["files"].size(), 200u);
  EXPECT_TRUE(r["truncated"]);
  EXPECT_EQ(erro({{"operation", "review.acceptAll"}, {"messageId", "m"}}), "review_too_large");
  EXPECT_TRUE(feitos.empty());
}

TEST_F(RevisaoDoExecutor, OnlyFilesInsideTheProjectAndNotSensitiveAreShownOrAcceptedAll) {
  turnos = {turno("m", {arquivo("/proj/src/a.txt"), arquivo("/outro/b.txt"), arquivo("/proj/.env"),
                        arquivo("/proj"), arquivo("/projeto/c.txt"),
                        arquivo("/proj/e.txt", "/proj/area/e.txt")})};
  const Json r = executar({{"operation", "review.checkpoints"}});
  std::vector<std::string> caminhos;
  for (const auto& f : r["checkpoints"][0]["files"]) caminhos.push_back(f["path"]);
  EXPECT_EQ(caminhos, (std::vector<std::string>{"src/a.txt", "area/e.txt"}));
  EXPECT_FALSE(r["checkpoints"][0]["files"][0]["isolated"]);
  EXPECT_TRUE(r["checkpoints"][0]["files"][1]["isolated"]) << "an edit in a work area is listed by its path there";
  EXPECT_FALSE(r["truncated"]);
  EXPECT_EQ(erro({{"operation", "review.acceptAll"}, {"messageId", "m"}}), "sensitive_path");
  EXPECT_TRUE(feitos.empty());

  turnos = {turno("m", {arquivo("/outro/b.txt")})};
  EXPECT_TRUE(executar({{"operation", "review.checkpoints"}})["checkpoints"][0]["files"].empty());
  EXPECT_EQ(erro({{"operation", "review.acceptAll"}, {"messageId", "m"}}), "sensitive_path");

  turnos = {turno("m", {arquivo("C:\\Proj\\src\\a.txt"), arquivo("c:/proj/b.txt"), arquivo("D:\\proj\\c.txt")})};
  caminhos.clear();
  const Json windows = executar({{"operation", "review.checkpoints"}}, "C:\\proj");
  for (const auto& f : windows["checkpoints"][0]["files"]) caminhos.push_back(f["path"]);
  EXPECT_EQ(caminhos, (std::vector<std::string>{"src/a.txt", "b.txt"})) << "Windows folders ignore case and slashes";
}

TEST_F(RevisaoDoExecutor, AFileReviewOverTheHunkLineOrByteLimitIsRefused) {
  turnos = {turno("m", {arquivo("/proj/a.txt")})};
  auto comHunks = [](int hunks, int linhasPorHunk, std::size_t largura) {
    zerezi::DiffProfissional d;
    for (int i = 0; i < hunks; ++i) {
      zerezi::HunkDoDiff h;
      h.id = i;
      for (int l = 0; l < linhasPorHunk; ++l) h.linhas.push_back({.texto = std::string(largura, 'x')});
      d.hunks.push_back(std::move(h));
    }
    return d;
  };
  struct Caso {
    int hunks, linhas;
    std::size_t largura;
    bool cabe;
  };
  for (const Caso& c : {Caso{2000, 1, 1, true}, Caso{2001, 1, 1, false}, Caso{100, 100, 1, true},
                        Caso{100, 101, 1, false}, Caso{10, 10, 4500, false}}) {
    revisao.diff = comHunks(c.hunks, c.linhas, c.largura);
    const Json pedido = {{"operation", "review.file"}, {"messageId", "m"}, {"path", "a.txt"}};
    EXPECT_EQ(erro(pedido), c.cabe ? "" : "review_too_large") << c.hunks << "x" << c.linhas << "x" << c.largura;
  }
}

TEST_F(RevisaoDoExecutor, TheValidityCheckRunsBeforeEveryChange) {
  turnos = {turno("m", {arquivo("/proj/a.txt")})};
  int chamadas = 0;
  int permitidas = 0;
  auto a = acoes();
  a.validar = [&] {
    if (++chamadas > permitidas) throw std::invalid_argument("account_changed");
  };
  // Start, after the listing, before the change: the account leaving at any of them changes nothing.
  for (permitidas = 0; permitidas < 3; ++permitidas) {
    chamadas = 0;
    zerezi::RevisaoDoExecutor r(projeto(), a);
    EXPECT_THROW(base::rodar(r.executar({{"operation", "review.acceptAll"}, {"messageId", "m"}})),
                 std::invalid_argument);
    EXPECT_TRUE(feitos.empty()) << permitidas;
  }
}

} // namespace
