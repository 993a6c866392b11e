// The Google Workspace row of the connected accounts: which Google account
// is connected, connecting it through the browser, disconnecting it.
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "app/perfil/regras_do_perfil.hpp"
#include "base/json_campos.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"
#include "ui/profile_page/estado_do_perfil.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

using nlohmann::json;

// A failure raised with a message of its own reads "Exception: <message>".
struct FalhaDoGoogle : std::runtime_error {
  using std::runtime_error::runtime_error;
};

base::Tarefa<json> estadoDoGoogle(AppState& e) {
  auto criar = clienteDoPerfil(e);
  auto cliente = co_await std::move(criar);
  if (!cliente) throw std::runtime_error("sem conta");
  auto pedido = cliente->googleEstado();
  co_return co_await std::move(pedido);
}

base::Tarefa<void> ligarGoogle(PerfilPtr p) {
  AppState& e = p->estado;
  if (!sincronizacaoDaConta(e).syncProvider()) co_return;
  std::string falha;
  const InstantaneoDaConta conta = p->guarda.capturar();
  try {
    auto criar = clienteDoPerfil(e);
    auto cliente = co_await std::move(criar);
    if (!cliente) co_return;
    auto inicio = cliente->googleIniciar();
    const json r = co_await std::move(inicio);
    const std::string url = r.is_object() ? base::campo::formaDeTexto(r, "url") : std::string();
    if (url.empty()) throw std::runtime_error("sem url");
    try {
      auto abrir = AberturaDeUrls::instance().abrir(url);
      co_await std::move(abrir);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      throw FalhaDoGoogle(t("Não consegui abrir o navegador."));
    }
    const auto prazo = std::chrono::steady_clock::now() + esperaDoGoogle().total;
    for (;;) {
      if (std::chrono::steady_clock::now() >= prazo) throw FalhaDoGoogle(t("Não conectou; tente novamente"));
      co_await base::esperar(esperaDoGoogle().intervalo);
      auto leitura = estadoDoGoogle(e);
      const json estado = co_await std::move(leitura);
      p->guarda.conferir(conta);
      if (estado.is_object() && base::campo::booleano(estado, "conectado", false)) break;
    }
    auto ver = verGoogle(p);
    co_await std::move(ver);
    if (!p->vivo) co_return;
    esconderAvisos();
    avisar(p, t("Google conectado com sucesso"));
    co_return;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const FalhaDoGoogle& erro) {
    falha = std::string("Exception: ") + erro.what();
  } catch (const std::exception& erro) {
    falha = erro.what();
  }
  if (!p->vivo) co_return;
  esconderAvisos();
  avisar(p, std::string(t("Não consegui")) + ": " + falha);
}

base::Tarefa<void> desligarGoogle(PerfilPtr p) {
  try {
    auto criar = clienteDoPerfil(p->estado);
    if (auto cliente = co_await std::move(criar)) {
      auto pedido = cliente->googleDesconectar();
      co_await std::move(pedido);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    // The read that follows shows whether the connection is still there.
  }
  auto ver = verGoogle(p);
  co_await std::move(ver);
}

} // namespace

EsperaDoGoogle& esperaDoGoogle() {
  static EsperaDoGoogle espera;
  return espera;
}

base::Tarefa<void> verGoogle(PerfilPtr p) {
  AppState& e = p->estado;
  if (!sincronizacaoDaConta(e).syncProvider()) co_return;
  p->conferindoGoogle = true;
  p->agendar();
  const InstantaneoDaConta conta = p->guarda.capturar();
  std::optional<std::string> email;
  try {
    auto leitura = estadoDoGoogle(e);
    email = perfil::emailDoGoogle(co_await std::move(leitura));
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
  }
  if (!p->vivo) co_return;
  // Another account's connection is never shown for this one.
  p->emailGoogle = p->guarda.atual(conta) ? email : std::nullopt;
  p->conferindoGoogle = false;
  p->agendar();
}

GtkWidget* linhaDoGoogle(const PerfilPtr& p) {
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(fila, "perfil-google");
  gtk_box_pack_start(GTK_BOX(fila), gtk_image_new_from_icon_name("mail-send-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR),
                     FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textos), textoSimples("Google Workspace"), FALSE, FALSE, 0);
  GtkWidget* sub = textoSimples(p->emailGoogle ? *p->emailGoogle : std::string(t("Desconectado")), "dim-label");
  gtk_widget_set_name(sub, "perfil-google-email");
  gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(fila), textos, TRUE, TRUE, 0);
  if (p->conferindoGoogle) {
    GtkWidget* giro = gtk_spinner_new();
    gtk_widget_set_name(giro, "perfil-google-conferindo");
    gtk_widget_set_size_request(giro, 18, 18);
    gtk_spinner_start(GTK_SPINNER(giro));
    gtk_box_pack_start(GTK_BOX(fila), giro, FALSE, FALSE, 0);
    return fila;
  }
  std::weak_ptr<Perfil> fraco = p;
  const bool ligado = p->emailGoogle.has_value();
  GtkWidget* b = gtk_button_new_with_label(t(ligado ? "Desconectar" : "Conectar"));
  gtk_widget_set_name(b, ligado ? "perfil-google-desconectar" : "perfil-google-conectar");
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
  gtk::aoClicar(b, [fraco, ligado] {
    auto q = fraco.lock();
    if (!q || !q->vivo || !sincronizacaoDaConta(q->estado).syncProvider()) return;
    if (!ligado) {
      base::disparar(ligarGoogle(q), "conectar o Google");
      return;
    }
    perguntar(q->raiz, "perfil-google-dialogo", t("Desconectar o Google?"),
              t("O Zerezi perde o acesso ao que você tinha autorizado. Sua conta do Zerezi e suas conversas não mudam."),
              t("Cancelar"), t("Desconectar"), [fraco](bool sim) {
                if (auto r = fraco.lock(); sim && r) base::disparar(desligarGoogle(r), "desconectar o Google");
              });
  });
  gtk_box_pack_start(GTK_BOX(fila), b, FALSE, FALSE, 0);
  return fila;
}

} // namespace zerezi
