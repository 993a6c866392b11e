#pragma once
// A connected vault in a temporary folder, the permissions in a store of the
// test's own, and the person played by a script of answers.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/documentos/cofre_obsidian.hpp"
#include "core/permissoes/permissoes.hpp"
#include "data/preferencias/store.hpp"
#include "tests/data/preferencias/apoio.hpp"

namespace teste_cofre {

namespace fs = std::filesystem;

class ComCofre : public ::testing::Test {
protected:
  void SetUp() override {
    store = std::make_unique<zerezi::Store>(
        std::make_unique<teste::CofreNaMemoria>(std::make_shared<teste::CofreNaMemoria::Estado>()));
    base::rodar(store->init(pasta.caminho() + "/configuracoes.json"));
    auto& p = zerezi::Permissoes::instance();
    p.usar(*store);
    p.carregar();
    p.aoPerguntar = [this](zerezi::Capacidade c, std::string detalhe) -> base::Tarefa<bool> {
      pedidos.push_back(detalhe);
      EXPECT_EQ(c, zerezi::Capacidade::obsidian);
      if (antesDeResponder) antesDeResponder();
      bool sim = !respostas.empty() && respostas.front();
      if (!respostas.empty()) respostas.pop_front();
      co_return sim;
    };
    base::rodar(cofre().carregar(*store));
    base::rodar(cofre().definir("Notas", notas.caminho()));
  }
  void TearDown() override {
    base::rodar(cofre().desconectar());
    auto& p = zerezi::Permissoes::instance();
    p.aoPerguntar = {};
    p.soltar();
  }

  static zerezi::CofreObsidian& cofre() { return zerezi::CofreObsidian::instance(); }

  fs::path em(const std::string& relativo) const { return fs::path(notas.caminho()) / relativo; }
  void nota(const std::string& relativo, const std::string& texto = "# nota\n") const {
    const fs::path p = em(relativo);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << texto;
  }
  std::string conteudo(const std::string& relativo) const {
    std::ifstream in(em(relativo), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Every file of the vault with its bytes.
  std::map<std::string, std::string> retrato() const {
    std::map<std::string, std::string> r;
    for (const auto& e : fs::recursive_directory_iterator(notas.caminho())) {
      if (e.is_regular_file())
        r[fs::relative(e.path(), notas.caminho()).generic_string()] =
            conteudo(fs::relative(e.path(), notas.caminho()).generic_string());
    }
    return r;
  }
  zerezi::CofreObsidian::Resultado rodar(const std::string& ferramenta,
                                         nlohmann::ordered_json args = nlohmann::ordered_json::object()) {
    return base::rodar(cofre().executar(ferramenta, std::move(args)));
  }

  teste::PastaTemporaria pasta;
  teste::PastaTemporaria notas;
  std::unique_ptr<zerezi::Store> store;
  std::deque<bool> respostas;
  std::vector<std::string> pedidos;
  std::function<void()> antesDeResponder;
};

} // namespace teste_cofre
