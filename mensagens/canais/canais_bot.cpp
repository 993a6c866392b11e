#include "mensagens/canais/canais_bot.hpp"

#include <gtk/gtk.h>

#include <string>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/json_campos.hpp"
#include "mensagens/canais/pedido_de_mensagens.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

using nlohmann::json;
namespace campo = base::campo;

namespace {

struct CanalDoBot {
  const char* chave;
  const char* rotulo; // a brand name, shown as it is
  const char* icone;
};
constexpr CanalDoBot kCanais[] = {
    {"line", "LINE Official Account", "user-available-symbolic"},
    {"telegram", "Telegram", "mail-send-symbolic"},
};

GtkWidget* rotulo(const std::string& texto, bool fraco) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  if (fraco) gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  return l;
}

GtkWidget* linhaDoCanal(const char* nome, const char* icone, const std::string& titulo, const std::string& subtitulo,
                        bool ativa) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, nome);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* imagem = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
  if (!ativa) gtk_widget_set_opacity(imagem, 0.38);
  gtk_box_pack_start(GTK_BOX(linha), imagem, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textos), rotulo(titulo, false), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), rotulo(subtitulo, true), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  AtkObject* a = gtk_widget_get_accessible(b);
  atk_object_set_name(a, titulo.c_str());
  atk_object_set_description(a, subtitulo.c_str());
  gtk_widget_set_sensitive(b, ativa);
  if (ativa)
    // The connect form arrives with the inbox's channel screens.
    gtk::aoClicar(b, [b] {
      AvisoNoTopo aviso;
      aviso.texto = t("A conexão deste canal ainda não está disponível neste aplicativo.");
      avisarNoTopo(b, std::move(aviso));
    });
  return b;
}

void preencher(GtkWidget* linhas, const json& bots) {
  gtk::esvaziar(linhas);
  const json* canais = campo::membro(bots, "canais");
  for (const auto& c : kCanais) {
    const bool pode = canais && canais->is_object() && canais->value(c.chave, json()) == json(true);
    const std::string nome = std::string("mensagens-canal-") + c.chave;
    gtk_box_pack_start(GTK_BOX(linhas), linhaDoCanal(nome.c_str(), c.icone, c.rotulo, pode ? t("Conectar") : t("Em breve"), pode),
                       FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linhas),
                     linhaDoCanal("mensagens-canal-lineworks", "system-users-symbolic", "LINE WORKS",
                                  std::string(t("Em breve")) + " · " +
                                      t("LINE WORKS usa um bot da empresa. Não permite ler conversas entre pessoas."),
                                  false),
                     FALSE, FALSE, 0);
  if (const json* contas = campo::membro(bots, "contas"); contas && contas->is_array())
    for (const auto& conta : *contas) {
      if (!conta.is_object()) continue;
      std::string titulo = campo::formaDeTexto(conta, "apelido");
      if (titulo.empty()) titulo = campo::formaDeTexto(conta, "canal");
      GtkWidget* l = rotulo(titulo, false);
      gtk_widget_set_name(l, ("mensagens-bot-" + campo::formaDeTexto(conta, "id")).c_str());
      gtk_widget_set_margin_start(l, 44);
      gtk_box_pack_start(GTK_BOX(linhas), l, FALSE, FALSE, 0);
    }
  gtk_widget_show_all(linhas);
}

base::Tarefa<void> carregarBots(GtkWidget* linhas) {
  gtk::WidgetVivo vivo(linhas);
  json bots;
  try {
    auto captura = canais::SessaoDeMensagens::capturar();
    const canais::SessaoDeMensagens sessao = co_await std::move(captura);
    auto pedido = sessao.pedir("GET", "/bots", nullptr);
    bots = co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // Signed out or unreachable: the rows stay as they were.
    co_return;
  }
  if (vivo.widget()) preencher(vivo.widget(), bots);
}

} // namespace

GtkWidget* CanaisBot() {
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(cartao, "mensagens-canais");
  GtkWidget* titulo = gtk_label_new(t("Canais de Mensagens"));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(cartao), titulo, FALSE, FALSE, 0);
  GtkWidget* linhas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(linhas, "mensagens-canais-linhas");
  gtk_box_pack_start(GTK_BOX(cartao), linhas, FALSE, FALSE, 0);
  // Before the first answer (or signed out) every channel reads "Em breve".
  preencher(linhas, json::object());
  base::disparar(carregarBots(linhas), "carregar os canais de bots");
  return cartao;
}

} // namespace zerezi
