#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/chat/mensagem/links_da_conversa.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/projetos/projetos.hpp"
#include "data/registros/conversation.hpp"
#include "tests/comum/estado_teste.hpp"

using namespace zerezi;
namespace fs = std::filesystem;

namespace {

struct LinksDoProjeto : teste::EstadoTeste {
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    Projetos::instance().usar(*store);
    base_ = fs::path(pastaDoApp()).parent_path() / "arvore";
    raiz_ = base_ / "proj";
    fs::create_directories(raiz_ / "src");
    fs::create_directories(base_ / "fora");
    std::ofstream(raiz_ / "src" / "a.ts") << "x";
    std::ofstream(base_ / "fora" / "s.txt") << "s";
    fs::create_symlink(base_ / "fora" / "s.txt", raiz_ / "atalho.txt");
    base::rodar(Projetos::instance().registrarSemAbrir(Projeto{"Proj", raiz_.string()}));
    Projeto remoto{"Remoto", "/srv/remoto"};
    remoto.onde = OndeMora::ssh;
    remoto.host = "h.example";
    base::rodar(Projetos::instance().registrarSemAbrir(remoto));
  }
  void TearDown() override {
    nucleo(*estado).current.reset();
    teste::EstadoTeste::TearDown();
  }
  std::string conversa(bool codigo, const std::string& projeto) {
    Conversation c(NucleoDoEstado::newId(), "", "", "m", "t", 1, 1);
    c.codigo = codigo;
    c.projeto = projeto;
    nucleo(*estado).current = c;
    return c.id();
  }
  fs::path base_, raiz_;
};

} // namespace

TEST_F(LinksDoProjeto, SoArquivosDoProjetoDeUmaConversaDeCodigo) {
  const std::string id = conversa(true, "Proj");
  EXPECT_EQ(caminhoLocalDoLink(*estado, "src/a.ts:3", id), (raiz_ / "src/a.ts").string());
  EXPECT_EQ(caminhoLocalDoLink(*estado, "src/ainda-nao.ts", id), (raiz_ / "src/ainda-nao.ts").string());
  EXPECT_FALSE(caminhoLocalDoLink(*estado, "atalho.txt", id)); // leaves through a symbolic link
  EXPECT_FALSE(caminhoLocalDoLink(*estado, "../fora/s.txt", id));
  EXPECT_FALSE(caminhoLocalDoLink(*estado, "src/a.ts", "outra-conversa"));
  EXPECT_FALSE(caminhoLocalDoLink(*estado, "src/a.ts", ""));

  EXPECT_FALSE(caminhoLocalDoLink(*estado, "src/a.ts", conversa(false, "Proj")));
  EXPECT_FALSE(caminhoLocalDoLink(*estado, "src/a.ts", conversa(true, "Remoto")));
  EXPECT_FALSE(caminhoLocalDoLink(*estado, "src/a.ts", conversa(true, "Sumido")));
}
