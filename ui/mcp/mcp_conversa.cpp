#include "ui/mcp/mcp_conversa.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "base/fluxo.hpp"
#include "core/mcp/mcp.hpp"
#include "data/registros/conversation.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/pastilhas_compositor.hpp"

namespace zerezi {

namespace {

struct Seletor {
  AppState& estado;
  std::optional<Conversation> conversa;
  GtkWidget* lista = nullptr;
  bool lendo = false;
};

const Conversation* daConversa(const Seletor& s) { return s.conversa ? &*s.conversa : nullptr; }

void ler(Seletor& s) {
  const auto escolhidos = motorDeTurnos(s.estado).mcpsSelecionadosDe(daConversa(s));
  s.lendo = true;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(s.lista));
  for (GList* l = filhos; l; l = l->next) {
    auto* slug = static_cast<const char*>(g_object_get_data(G_OBJECT(l->data), "zerezi-slug"));
    if (slug)
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(l->data),
                                   std::find(escolhidos.begin(), escolhidos.end(), slug) != escolhidos.end());
  }
  g_list_free(filhos);
  s.lendo = false;
}

base::Tarefa<void> alternar(std::shared_ptr<Seletor> s, std::string slug, bool ligar, WidgetVivo lista) {
  auto pedido = motorDeTurnos(s->estado).alternarMcpNaConversa(slug, ligar, daConversa(*s));
  const std::optional<std::string> recusa = co_await std::move(pedido);
  if (recusa) avisarNoTopo(AvisoNoTopo{.texto = *recusa});
  // The switches show what was stored, a refusal included.
  if (lista) ler(*s);
}

} // namespace

void abrirSeletorMcpDaConversa(AppState& estado, GtkWidget* ancora, std::optional<Conversation> conversa) {
  auto s = std::make_shared<Seletor>(Seletor{.estado = estado, .conversa = std::move(conversa)});
  largura::mostrarDropdown(
      ancora,
      [s](std::function<void()>) {
        GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
        gtk_widget_set_name(caixa, "seletor-mcp-da-conversa");
        gtk_container_set_border_width(GTK_CONTAINER(caixa), 10);
        GtkWidget* titulo = gtk_label_new(t("Escolher MCPs desta conversa"));
        gtk_label_set_xalign(GTK_LABEL(titulo), 0);
        gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 0);
        s->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
        for (const auto& servidor : motorDeTurnos(s->estado).servidoresMcpExternos()) {
          const std::string slug = servidor.slugEfetivo();
          GtkWidget* b = gtk_check_button_new_with_label(servidor.nome.empty() ? slug.c_str() : servidor.nome.c_str());
          gtk_widget_set_name(b, ("mcp-conversa-" + slug).c_str());
          g_object_set_data_full(G_OBJECT(b), "zerezi-slug", g_strdup(slug.c_str()), g_free);
          gtk_box_pack_start(GTK_BOX(s->lista), b, FALSE, FALSE, 0);
        }
        gtk_box_pack_start(GTK_BOX(caixa), s->lista, FALSE, FALSE, 0);
        ler(*s);
        GList* filhos = gtk_container_get_children(GTK_CONTAINER(s->lista));
        for (GList* l = filhos; l; l = l->next) {
          g_signal_connect_data(
              l->data, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                auto& s = *static_cast<std::shared_ptr<Seletor>*>(d);
                if (s->lendo) return;
                const std::string slug = static_cast<const char*>(g_object_get_data(G_OBJECT(b), "zerezi-slug"));
                base::disparar(alternar(s, slug, gtk_toggle_button_get_active(b) != FALSE, WidgetVivo(s->lista)),
                               "MCP da conversa");
              }),
              new std::shared_ptr<Seletor>(s),
              [](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<Seletor>*>(d); },
              static_cast<GConnectFlags>(0));
        }
        g_list_free(filhos);
        gtk_widget_show_all(caixa);
        return caixa;
      },
      {.largura = 360, .alturaMax = 440});
}

std::string rotuloMcpDaConversa(const AppState& estado, const Conversation* conversa) {
  const auto ativos = motorDeTurnos(estado).mcpsAtivosDe(conversa);
  std::string r;
  for (const auto& servidor : motorDeTurnos(estado).servidoresMcpExternos()) {
    const std::string slug = servidor.slugEfetivo();
    if (std::find(ativos.begin(), ativos.end(), slug) == ativos.end()) continue;
    if (!r.empty()) r += ", ";
    r += servidor.nome.empty() ? slug : servidor.nome;
  }
  return r;
}

GtkWidget* PastilhaMcp(AppState& estado, std::function<const Conversation*()> conversa, bool compacta) {
  const Conversation* c = conversa ? conversa() : nullptr;
  const std::string rotulo = rotuloMcpDaConversa(estado, c);
  auto ancora = std::make_shared<GtkWidget*>(nullptr);
  GtkWidget* p = PastilhaDoCompositor(CamposDaPastilha{
      .icone = "network-workgroup-symbolic",
      .cor = 0xFF0F766E,
      .dica = t("Escolher MCPs desta conversa"),
      .rotulo = compacta ? std::nullopt : std::optional<std::string>(rotulo.empty() ? "MCP" : rotulo),
      .ligada = !rotulo.empty(),
      .cadeado = motorDeTurnos(estado).mcpCravadoNaConversa(c),
      .aoTocar =
          [&estado, conversa, ancora] {
            const Conversation* c = conversa ? conversa() : nullptr;
            if (*ancora) abrirSeletorMcpDaConversa(estado, *ancora, c ? std::optional<Conversation>(*c) : std::nullopt);
          },
  });
  *ancora = p; // the pill owns the closure: it never outlives the widget
  gtk_widget_set_name(p, "pastilha-mcp");
  return p;
}

} // namespace zerezi
