// Passing a provider between two application states over one fake service,
// the QR read back from its pixels, and what a received packet does to the
// provider and key already here.
#include "ui/pareamento_page/pareamento_page.hpp"

#include <cairo.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/provedores.hpp"
#include "base/fluxo.hpp"
#include "core/pareamento/pareamento.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/cofre_seguro.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/data/preferencias/apoio.hpp"
#include "tests/fakes/pareamento_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/pareamento_page/pagina_de_pareamento.hpp"
#include "tests/ui/vista/widgets.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

using namespace teste_pareamento;

TEST_F(PaginaDePareamento, ACodeShownOnOneDeviceAndTypedOnTheOtherMakesTheProviderActiveThere) {
  salvar(*estado, perfil("p1", "Meu Groq", "http://127.0.0.1:9/v1"), "sk-passa");
  GtkWidget* envia = mostrar(*estado);
  const std::string codigo = codigoMostrado(envia);
  ASSERT_EQ(codigo.size(), 9u);
  EXPECT_EQ(codigo[4], '-');
  EXPECT_EQ(caixas.caixas().size(), 1u);
  EXPECT_TRUE(texto(envia, "pareamento-contagem").starts_with("Troca em "));

  auto cofreDele = std::make_shared<teste::CofreNaMemoria::Estado>();
  AppState& b = segundo(std::make_unique<teste::CofreNaMemoria>(cofreDele));
  salvar(b, perfil("outro", "Outro", "http://127.0.0.1:9/v1"), "sk-outro");
  GtkWidget* recebe = mostrar(b);
  receberCom(recebe, codigo);
  ASSERT_TRUE(teste::esperarAte([&] { return achar(recebe, "pareamento-sucesso") != nullptr; }, 15s))
      << texto(recebe, "pareamento-erro-texto");
  EXPECT_EQ(texto(recebe, "pareamento-sucesso-texto"), "Meu Groq chegou neste aparelho.");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(achar(recebe, "pareamento-campo-codigo"))), "");
  EXPECT_EQ(b.store.activeProviderId(), std::optional<std::string>("p1"));
  EXPECT_EQ(chaveDe(b, "p1"), "sk-passa");
  EXPECT_EQ(cofreDele->segredos["apikey_p1"], "sk-passa");
  // The code serves once: its box is gone, and typing it again finds nothing.
  EXPECT_TRUE(teste::esperarAte([&] { return caixas.caixas().empty(); }));
  receberCom(recebe, codigo);
  ASSERT_TRUE(teste::esperarAte([&] { return achar(recebe, "pareamento-erro") != nullptr; }, 15s));
  EXPECT_EQ(texto(recebe, "pareamento-erro-texto"), "Código incorreto ou já vencido. Confira no computador.");
  // The code and the key never travel in the clear.
  for (const auto& p : servico.pedidos()) {
    EXPECT_EQ(p.corpo.find("sk-passa"), std::string::npos);
    EXPECT_EQ(p.corpo.find(Pareamento::normalizar(codigo)), std::string::npos);
  }
}

TEST_F(PaginaDePareamento, TheQrOnScreenReadsBackAsExactlyTheQrText) {
  salvar(*estado, perfil("p1", "Meu Groq", "http://127.0.0.1:9/v1"), "sk-qr");
  GtkWidget* p = mostrar(*estado);
  codigoMostrado(p);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(achar(p, "pareamento-aba-1")), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return achar(p, "pareamento-qr") != nullptr; }, 15s));
  GtkWidget* qr = achar(p, "pareamento-qr");
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(qr) >= 340; }));
  const auto* esperado = static_cast<std::string*>(g_object_get_data(G_OBJECT(qr), "zerezi-texto-do-qr"));
  ASSERT_NE(esperado, nullptr);
  EXPECT_TRUE(esperado->starts_with(Pareamento::kPrefixoDoQr));
  EXPECT_TRUE(texto(p, "pareamento-contagem").starts_with("Vale por mais "));

  const int lado = gtk_widget_get_allocated_width(qr);
  ASSERT_GE(lado, 340);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, lado, lado);
  cairo_t* cr = cairo_create(s);
  gtk_widget_draw(qr, cr);
  cairo_destroy(cr);
  const std::string png = raiz_ + "/qr.png";
  ASSERT_EQ(cairo_surface_write_to_png(s, png.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
  gchar* saida = nullptr;
  gint fim = 0;
  const gchar* argv[] = {"zbarimg", "--raw", "-q", "-Sbinary", png.c_str(), nullptr};
  ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &saida,
                           nullptr, &fim, nullptr));
  std::string lido = saida ? saida : "";
  g_free(saida);
  while (!lido.empty() && (lido.back() == '\n' || lido.back() == '\r')) lido.pop_back();
  EXPECT_EQ(lido, *esperado);
}

TEST_F(PaginaDePareamento, WithoutProvidersTheSendSideOnlySaysSoAndShortCodesFetchNothing) {
  GtkWidget* p = mostrar(*estado);
  ASSERT_TRUE(teste::esperarAte([&] { return achar(p, "pareamento-sem-provedor") != nullptr; }));
  EXPECT_EQ(achar(p, "pareamento-provedor"), nullptr);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(achar(p, "pareamento-lado-1")), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return achar(p, "pareamento-campo-codigo") != nullptr; }));
  GtkWidget* campo = achar(p, "pareamento-campo-codigo");
  gtk_entry_set_text(GTK_ENTRY(campo), "abcd efgh ijk");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(campo)), "ABCD-EFGH");
  EXPECT_TRUE(gtk_widget_get_sensitive(achar(p, "pareamento-receber")));
  gtk_entry_set_text(GTK_ENTRY(campo), "abcdefg");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(campo)), "ABCD-EFG");
  EXPECT_FALSE(gtk_widget_get_sensitive(achar(p, "pareamento-receber")));
  g_signal_emit_by_name(campo, "activate");
  teste::esvaziar();
  EXPECT_EQ(achar(p, "pareamento-recebendo"), nullptr);
  EXPECT_EQ(caixas.buscas(), 0);
}

TEST_F(PaginaDePareamento, FourTakenBoxIdsEndInTheServicesMessageAndARetry) {
  salvar(*estado, perfil("p1", "Meu Groq", "http://127.0.0.1:9/v1"), "");
  caixas.conflitar(4);
  GtkWidget* p = mostrar(*estado);
  EXPECT_TRUE(teste::esperarAte([&] { return achar(p, "pareamento-sem-chave") != nullptr; }));
  ASSERT_TRUE(teste::esperarAte([&] { return achar(p, "pareamento-tentar-de-novo") != nullptr; }, 20s));
  EXPECT_EQ(caixas.publicacoes(), 4);
  EXPECT_FALSE(texto(p, "pareamento-erro-codigo-texto").empty());
  gtk_button_clicked(GTK_BUTTON(achar(p, "pareamento-tentar-de-novo")));
  EXPECT_FALSE(codigoMostrado(p).empty());
  EXPECT_EQ(caixas.caixas().size(), 1u);
}

// What a packet does to a provider of the same id already on this device.
struct Caso {
  const char* nome;
  bool existe;
  const char* baseQueChega;
  const char* chaveQueChega;
  bool substituir;
  const char* chaveDepois;
  bool semChave;
  const char* nomeDepois;
};

TEST_F(PaginaDePareamento, AReceivedPacketKeepsOrDropsTheKeyHereByItsAddress) {
  const char* aqui = "http://127.0.0.1:9/v1";
  const Caso casos[] = {
      {"new with key", false, aqui, "sk-novo", true, "sk-novo", false, "Chegou"},
      {"new without key", false, aqui, "", true, "", true, "Chegou"},
      {"same address without key keeps it", true, aqui, "", true, "sk-antigo", false, "Chegou"},
      {"other address without key drops it", true, "http://127.0.0.1:8/v1", "", true, "", true, "Chegou"},
      {"with key replaces it", true, aqui, "sk-novo", true, "sk-novo", false, "Chegou"},
      {"kept when not replaced", true, aqui, "sk-novo", false, "sk-antigo", false, "Antigo"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    base::rodar(provedoresEMotores(*estado).removeProvider("p1"));
    if (c.existe) salvar(*estado, perfil("p1", "Antigo", aqui), "sk-antigo");
    Pacote pacote = Pacote::deProvedor(perfil("p1", "Chegou", c.baseQueChega), c.chaveQueChega, "outro pc");
    int perguntas = 0;
    auto r = base::rodar(pareamento_page::aplicarPacote(
        *estado, pacote, [&](const ProviderProfile& a, const ProviderProfile& b) -> base::Tarefa<bool> {
          ++perguntas;
          EXPECT_EQ(a.name, "Antigo");
          EXPECT_EQ(b.name, "Chegou");
          co_return c.substituir;
        }));
    EXPECT_EQ(perguntas, c.existe ? 1 : 0);
    EXPECT_EQ(r.salvo, c.substituir);
    EXPECT_EQ(r.recusado, !c.substituir);
    EXPECT_EQ(r.semChave, c.semChave);
    EXPECT_TRUE(r.erro.empty());
    EXPECT_EQ(chaveDe(*estado, "p1"), c.chaveDepois);
    ASSERT_EQ(provedoresEMotores(*estado).providers.size(), 1u);
    EXPECT_EQ(provedoresEMotores(*estado).providers[0].name, c.nomeDepois);
    if (c.substituir) {
      EXPECT_EQ(estado->store.activeProviderId(), std::optional<std::string>("p1"));
    }
  }
}

TEST_F(PaginaDePareamento, AVaultThatDoesNotAnswerIsSaidAndTheProviderIsNotMadeActive) {
  salvar(*estado, perfil("p0", "Primeiro", "http://127.0.0.1:9/v1"), "sk-0");
  cofre->indisponivel = true;
  Pacote pacote = Pacote::deProvedor(perfil("p1", "Chegou", "http://127.0.0.1:9/v1"), "sk-novo", "");
  auto r = base::rodar(pareamento_page::aplicarPacote(*estado, pacote, nullptr));
  cofre->indisponivel = false;
  EXPECT_FALSE(r.salvo);
  EXPECT_EQ(r.erro, "O cofre de senhas do sistema não respondeu — a chave não foi guardada.");
  EXPECT_EQ(estado->store.activeProviderId(), std::optional<std::string>("p0"));
}

} // namespace
