// The agent editor's tools section: the account's connectors the agent may
// use, with their tools, and the business's own MCP servers.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "mensagens/atendente/agente_do_atendente.hpp"
#include "mensagens/atendente/agente_do_atendente_chamadas.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/telas/agente_editor_page_privado.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::agente_editor {
namespace {

// Redraws after the signal that asked has run: the control that asked is
// one of those redrawn.
void redesenharDepois(AgenteEditorPageState* s) {
  s->depois(+[](AgenteEditorPageState* s) {
    s->desenharMcps();
    s->seguir();
  });
}

GtkWidget* linhaComTextos(const std::string& titulo, const std::string& subtitulo) {
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* l = gtk_label_new(titulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(textos), l, FALSE, FALSE, 0);
  if (!subtitulo.empty()) {
    GtkWidget* s = conta_extra::rotulo("agente-linha-subtitulo", subtitulo, true);
    gtk_box_pack_start(GTK_BOX(textos), s, FALSE, FALSE, 0);
  }
  return textos;
}

} // namespace

void AgenteEditorPageState::desenharMcps() {
  if (!_mcpsSecao) return;
  gtk::esvaziar(_mcpsSecao);
  const auto conectores = conectoresDaConta(AtendenteEstado::instance().conectores());
  if (conectores.empty())
    gtk_box_pack_start(
        GTK_BOX(_mcpsSecao),
        conta_extra::rotulo("agente-sem-conectores",
                            t("Nenhum serviço conectado na sua conta. Conecte em Personalizar › Conexões."), true),
        FALSE, FALSE, 0);
  for (const auto& c : conectores) {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_box_pack_start(GTK_BOX(linha),
                       linhaComTextos(c.nome, t("Conector pessoal: escolha uma por uma o que o agente pode usar.")),
                       TRUE, TRUE, 0);
    GtkWidget* chave = gtk_switch_new();
    gtk_widget_set_name(chave, ("agente-conector-" + c.slug).c_str());
    atk_object_set_name(gtk_widget_get_accessible(chave), c.nome.c_str());
    gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
    const bool ligado = agente.conectores.contem(c.slug);
    gtk_switch_set_active(GTK_SWITCH(chave), ligado);
    g_object_set_data_full(G_OBJECT(chave), "zerezi-slug", g_strdup(c.slug.c_str()), g_free);
    g_signal_connect(chave, "notify::active", G_CALLBACK(+[](GObject* w, GParamSpec*, gpointer d) {
                       auto* s = static_cast<AgenteEditorPageState*>(d);
                       // Its ticked tools stay chosen while it is off.
                       s->agente.conectores.marcar(static_cast<const char*>(g_object_get_data(w, "zerezi-slug")),
                                                   gtk_switch_get_active(GTK_SWITCH(w)));
                       redesenharDepois(s);
                     }),
                     this);
    gtk_box_pack_end(GTK_BOX(linha), chave, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(_mcpsSecao), linha, FALSE, FALSE, 0);
    if (!ligado || !_ferramentas) continue;
    for (const auto& f : _ferramentas->doConector(c.slug)) {
      const std::string visivel = nomeVisivelDaFerramenta(f.nome);
      GtkWidget* marca = gtk_check_button_new();
      gtk_widget_set_name(marca, ("agente-conector-ferramenta-" + f.nome).c_str());
      gtk_widget_set_margin_start(marca, 24);
      gtk_container_add(GTK_CONTAINER(marca), linhaComTextos(visivel, f.leitura ? t("leitura") : t("liberar escrita")));
      atk_object_set_name(gtk_widget_get_accessible(marca), visivel.c_str());
      ConjuntoEmOrdem& alvo = f.leitura ? agente.conectorFerramentas : agente.escrita;
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(marca), alvo.contem(f.nome));
      g_object_set_data_full(G_OBJECT(marca), "zerezi-ferramenta", g_strdup(f.nome.c_str()), g_free);
      g_object_set_data(G_OBJECT(marca), "zerezi-conjunto", &alvo);
      g_signal_connect(marca, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer) {
                         auto* alvo = static_cast<ConjuntoEmOrdem*>(g_object_get_data(G_OBJECT(b), "zerezi-conjunto"));
                         alvo->marcar(static_cast<const char*>(g_object_get_data(G_OBJECT(b), "zerezi-ferramenta")),
                                      gtk_toggle_button_get_active(b));
                       }),
                       nullptr);
      gtk_box_pack_start(GTK_BOX(_mcpsSecao), marca, FALSE, FALSE, 0);
    }
  }

  for (const auto& valor : agente.mcps) {
    const auto& m = valor.json();
    auto textoDoMcp = [&](const char* chave) {
      const auto it = m.is_object() ? m.find(chave) : m.end();
      if (it == m.end() || it->is_null()) return std::string();
      return it->is_string() ? it->get<std::string>() : it->dump();
    };
    const std::string id = textoDoMcp("id");
    GtkWidget* cartao = gtk_frame_new(nullptr);
    gtk_widget_set_name(cartao, "agente-mcp-cartao");
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_container_set_border_width(GTK_CONTAINER(caixa), 8);
    GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget* titulo0 = gtk_label_new((textoDoMcp("nome") + "  ·  " + textoDoMcp("url")).c_str());
    gtk_widget_set_name(titulo0, "agente-mcp-titulo");
    gtk_label_set_xalign(GTK_LABEL(titulo0), 0);
    gtk_label_set_ellipsize(GTK_LABEL(titulo0), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(topo), titulo0, TRUE, TRUE, 0);
    GtkWidget* tirar = gtk::botaoDeIcone("user-trash-symbolic", ("agente-mcp-remover-" + id).c_str(), t("Remover"));
    gtk::aoClicar(tirar, [this, id] { disparar(_removerMcp(id), "tirar um servidor MCP do agente"); });
    gtk_box_pack_end(GTK_BOX(topo), tirar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), topo, FALSE, FALSE, 0);

    if (const FerramentasDoMcp* entrada = _ferramentas ? _ferramentas->doMcp(id) : nullptr) {
      if (!entrada->erro.empty()) {
        GtkWidget* e = conta_extra::rotulo("agente-mcp-erro", t(entrada->erro));
        gtk_style_context_add_class(gtk_widget_get_style_context(e), "error");
        gtk_box_pack_start(GTK_BOX(caixa), e, FALSE, FALSE, 0);
      }
      const ConjuntoEmOrdem liberadas(entrada->escrita);
      for (const auto& f : entrada->ferramentas) {
        const std::string& nome = f.nome;
        const bool leitura = f.leitura;
        GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
        gtk_widget_set_name(linha, "agente-mcp-ferramenta");
        gtk_box_pack_start(GTK_BOX(linha),
                           gtk_image_new_from_icon_name(leitura ? "view-reveal-symbolic" : "document-edit-symbolic",
                                                        GTK_ICON_SIZE_MENU),
                           FALSE, FALSE, 0);
        GtkWidget* n0 = gtk_label_new(nome.c_str());
        gtk_label_set_xalign(GTK_LABEL(n0), 0);
        gtk_label_set_ellipsize(GTK_LABEL(n0), PANGO_ELLIPSIZE_MIDDLE);
        gtk_box_pack_start(GTK_BOX(linha), n0, TRUE, TRUE, 0);
        if (leitura) {
          GtkWidget* l = gtk_label_new(t("leitura"));
          gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
          gtk_box_pack_end(GTK_BOX(linha), l, FALSE, FALSE, 0);
        } else {
          GtkWidget* chave = gtk_switch_new();
          gtk_widget_set_name(chave, ("agente-mcp-escrita-" + nome).c_str());
          gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
          const std::string acessivel = std::string(t("liberar escrita")) + " " + nome;
          atk_object_set_name(gtk_widget_get_accessible(chave), acessivel.c_str());
          gtk_switch_set_active(GTK_SWITCH(chave), liberadas.contem(nome));
          g_object_set_data_full(G_OBJECT(chave), "zerezi-mcp", g_strdup(id.c_str()), g_free);
          g_object_set_data_full(G_OBJECT(chave), "zerezi-ferramenta", g_strdup(nome.c_str()), g_free);
          g_signal_connect(chave, "notify::active", G_CALLBACK(+[](GObject* w, GParamSpec*, gpointer d) {
                             auto* s = static_cast<AgenteEditorPageState*>(d);
                             std::string mcp = static_cast<const char*>(g_object_get_data(w, "zerezi-mcp"));
                             std::string nome = static_cast<const char*>(g_object_get_data(w, "zerezi-ferramenta"));
                             s->disparar(s->_liberarEscritaMcp(std::move(mcp), std::move(nome),
                                                               gtk_switch_get_active(GTK_SWITCH(w))),
                                         "liberar a escrita de uma ferramenta");
                           }),
                           this);
          gtk_box_pack_end(GTK_BOX(linha), chave, FALSE, FALSE, 0);
          GtkWidget* l = gtk_label_new(t("liberar escrita"));
          gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
          gtk_box_pack_end(GTK_BOX(linha), l, FALSE, FALSE, 0);
        }
        gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
      }
    }
    gtk_container_add(GTK_CONTAINER(cartao), caixa);
    gtk_box_pack_start(GTK_BOX(_mcpsSecao), cartao, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(_mcpsSecao);
}

} // namespace zerezi::agente_editor
