#include <gtest/gtest.h>

#include "data/preferencias/store.hpp"
#include "mensagens/janela/controle_conversa_remoto.hpp"
#include "mensagens/ligacao/repasse_janela_mensagens.hpp"
#include "tests/comum/laco.hpp"
#include "tests/mensagens/ligacao/controle_conversa_falso.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

// Both ends of the link in one process: the window's controller, the
// parent's relay, and a local controller standing in for the inbox.
struct Ligacao {
  teste_ligacao::ControleFalso local;
  bool valida = true;
  std::shared_ptr<RelayPaiConversaMensagens> relay;
  std::unique_ptr<ControleConversaRemoto> remoto;

  explicit Ligacao(std::chrono::milliseconds pulso = 1h) {
    AparenciaJanelaConversa a;
    a.tema = ModoDoTema::light;
    a.idioma = "es";
    a.pidPai = 77;
    JsonJanela visual = JsonJanela::parse(a.paraJson().dump());
    relay = base::rodar(RelayPaiConversaMensagens::abrir([this] { return valida; }, visual, local));
    remoto = base::rodar(ControleConversaRemoto::conectar(
        ConfiguracaoJanelaMensagens::criar(relay->configuracao().porta, relay->configuracao().token), pulso));
  }
  ~Ligacao() {
    remoto->dispose();
    base::rodar(relay->revogar());
  }
};

} // namespace

TEST(LigacaoDaJanelaMensagens, OperationsCrossTheLinkWithTheirOutcomes) {
  Ligacao l;
  auto& r = *l.remoto;
  EXPECT_TRUE(r.atual());
  EXPECT_EQ(r.alvo(), l.local.alvo());
  EXPECT_EQ(r.aparencia().idioma, "es");
  EXPECT_EQ(r.aparencia().pidPai, 77);
  ASSERT_TRUE(r.conta());
  EXPECT_EQ(r.conta()->id(), "whatsapp:1");

  EXPECT_TRUE(base::rodar(r.guardarRascunho("novo", "antigo")));
  EXPECT_THROW(base::rodar(r.guardarRascunho("novo", "outro")), ConflitoRascunhoConversa);
  EXPECT_EQ(base::rodar(r.sugerir()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(base::rodar(r.definirModo(ModoIaConversa::sugerir)), std::optional<std::string>("sugerir"));
  EXPECT_EQ(base::rodar(r.transferenciasSite()),
            (std::vector<TransferenciaDaConversa>{{"t1", "Vendas", TipoTransferenciaConversa::pessoa}}));

  // What the parent's controller raised, as the window meets it.
  try {
    base::rodar(r.fixar("m1"));
    ADD_FAILURE() << "an argument error passed";
  } catch (const ComandoJanelaMensagensRecusado& e) {
    EXPECT_EQ(e.codigo(), CodigoJanelaMensagens::protocolo);
  }
  EXPECT_THROW(base::rodar(r.encaminhar("m1", "cap1")), IntencaoConversaConsumida);
  EXPECT_THROW(base::rodar(r.resumir()), IntencaoConversaIncerta) << "an unexplained failure is an uncertain outcome";
  EXPECT_TRUE(r.atual());
}

TEST(LigacaoDaJanelaMensagens, FilesTravelInPartsBothWays) {
  Ligacao l;
  std::string grande(200 * 1024 + 7, '\0');
  for (std::size_t i = 0; i < grande.size(); ++i) grande[i] = char(i * 31 % 251);
  l.local.midia = grande;
  EXPECT_EQ(base::rodar(l.remoto->obterMidia("m1")), grande);

  const std::string anexo = grande.substr(0, 150 * 1024);
  auto e = base::rodar(l.remoto->enviarAnexo(anexo, "legenda", "image/png", "foto.png", false));
  EXPECT_EQ(l.local.anexo, anexo);
  ASSERT_TRUE(e.mensagem);
  EXPECT_EQ(e.mensagem->id, "enviada");
}

TEST(LigacaoDaJanelaMensagens, TheWindowLetsGoWhenTheParentRevokes) {
  Ligacao l(20ms);
  int avisos = 0;
  l.remoto->adicionarOuvinte([&] { ++avisos; });
  base::rodar(l.relay->revogar());
  ASSERT_TRUE(teste::esperarAte([&] { return !l.remoto->atual(); }));
  EXPECT_EQ(avisos, 1);
  EXPECT_THROW(base::rodar(l.remoto->abrir()), ErroDeEstadoConversa);
}
