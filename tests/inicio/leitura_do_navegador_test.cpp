// The page-reading tool as start-up binds it: with no extension answering,
// it reads the conversation's own in-app browser, and only that one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/navegacao/navegador_ferramentas.hpp"
#include "core/ferramentas/navegacao/navegadores.hpp"
#include "inicio/arranque_privado.hpp"
#include "tests/comum/estado_teste.hpp"

namespace {

using namespace zerezi;

class PaginaDoMotor : public MotorDaAba {
public:
  void carregar(const std::string&) override {}
  base::Tarefa<std::optional<std::string>> conteudo() override { co_return std::string("Página\n\ncorpo da página"); }
};

class LeituraDoNavegador : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    registrarFerramentasDoNavegador();
    Ferramentas::instance().vizinhos.autorizar = [](Capacidade, std::string) -> base::Tarefa<void> { co_return; };
    arranque::darOperacoesDoNavegador(*estado);
  }
  void TearDown() override {
    auto& f = Ferramentas::instance();
    f.vizinhos = {};
    f.lerAbaAtiva = nullptr;
    f.capturarAbaAtiva = nullptr;
    f.agirNoNavegador = nullptr;
    f.pesquisarNaConta = nullptr;
    for (const char* n : {"ver_navegador_aberto", "capturar_navegador"}) CatalogoDeFerramentas::instance().remover(n);
    for (const char* c : {"com-pagina", "sem-pagina"}) Navegadores::instance().descartar(c);
    EstadoTeste::TearDown();
  }
  Acao ler(const std::string& conversa) {
    ChamadaDeFerramenta c;
    c.conversaId = conversa;
    return base::rodar(
        Ferramentas::instance().executar("ver_navegador_aberto", ValorJson(nlohmann::ordered_json::object()), c));
  }
};

TEST_F(LeituraDoNavegador, WithNoExtensionTheToolReadsTheConversationsInAppBrowser) {
  Navegadores::instance().de(std::string("com-pagina")).ativa().motor = std::make_shared<PaginaDoMotor>();
  const Acao lida = ler("com-pagina");
  EXPECT_TRUE(lida.ok);
  EXPECT_EQ(lida.texto, "Página\n\ncorpo da página");

  const Acao outra = ler("sem-pagina");
  EXPECT_FALSE(outra.ok);
  EXPECT_EQ(outra.texto, "Não há uma página aberta no navegador desta conversa.");
}

} // namespace
