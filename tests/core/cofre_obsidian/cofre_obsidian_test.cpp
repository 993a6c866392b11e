#include "core/documentos/cofre_obsidian.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "data/preferencias/store.hpp"
#include "tests/data/preferencias/apoio.hpp"

namespace {

namespace fs = std::filesystem;
using zerezi::CofreObsidian;

class CofreObsidianTest : public ::testing::Test {
protected:
  void SetUp() override {
    store = std::make_unique<zerezi::Store>(
        std::make_unique<teste::CofreNaMemoria>(std::make_shared<teste::CofreNaMemoria::Estado>()));
    base::rodar(store->init(pasta.caminho() + "/configuracoes.json"));
    base::rodar(cofre().carregar(*store));
    base::rodar(cofre().desconectar());
  }
  static CofreObsidian& cofre() { return CofreObsidian::instance(); }
  void nota(const std::string& relativo) {
    const fs::path p = fs::path(notas.caminho()) / relativo;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "# nota\n";
  }

  teste::PastaTemporaria pasta;
  teste::PastaTemporaria notas;
  std::unique_ptr<zerezi::Store> store;
};

TEST_F(CofreObsidianTest, DefinirGuardaAvisaEVoltaAoCarregar) {
  int avisos = 0;
  const auto id = cofre().adicionarOuvinte([&] { ++avisos; });
  base::rodar(cofre().definir("Notas", notas.caminho()));
  EXPECT_TRUE(cofre().configurado());
  EXPECT_EQ(avisos, 1);
  const auto j = nlohmann::json::parse(store->cofreObsidian());
  EXPECT_EQ(j["raiz"], notas.caminho());
  EXPECT_EQ(j["nome"], "Notas");

  cofre().raiz.clear();
  base::rodar(cofre().carregar(*store));
  EXPECT_EQ(cofre().raiz, notas.caminho());

  base::rodar(cofre().desconectar());
  EXPECT_FALSE(cofre().configurado());
  EXPECT_TRUE(cofre().nome.empty());
  EXPECT_EQ(avisos, 2);
  base::rodar(cofre().carregar(*store));
  EXPECT_FALSE(cofre().configurado());
  cofre().removerOuvinte(id);
}

TEST_F(CofreObsidianTest, TestarContaNotasForaDasPastasOcultas) {
  nota("a.md");
  nota("Projetos/b.md");
  nota("Projetos/fundo/c.md");
  nota("leia.txt");
  nota(".trash/velha.md");
  nota(".obsidian/app.md");
  base::rodar(cofre().definir("Notas", notas.caminho()));
  const auto r = base::rodar(cofre().testar());
  EXPECT_EQ(r.notas, 3);
  EXPECT_TRUE(r.pareceCofre);
}

TEST_F(CofreObsidianTest, PastaSemConfiguracaoNaoPareceCofre) {
  nota("a.md");
  base::rodar(cofre().definir("Notas", notas.caminho()));
  const auto r = base::rodar(cofre().testar());
  EXPECT_EQ(r.notas, 1);
  EXPECT_FALSE(r.pareceCofre);
}

TEST_F(CofreObsidianTest, TestarFalhaSemCofreOuComPastaSumida) {
  EXPECT_THROW(base::rodar(cofre().testar()), std::runtime_error);
  base::rodar(cofre().definir("Sumiu", notas.caminho() + "/nao-existe"));
  EXPECT_THROW(base::rodar(cofre().testar()), std::runtime_error);
}

} // namespace
