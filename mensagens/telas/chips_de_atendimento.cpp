#include "mensagens/telas/chips_de_atendimento.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <set>

#include <nlohmann/json.hpp>

#include "mensagens/atendente/atendimento_textos.hpp"
#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/telas/contexto_conversa_mensagens.hpp"
#include "mensagens/telas/partes_da_conversa.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace chips_de_atendimento_detalhe {

using Json = nlohmann::ordered_json;

bool verdadeiro(const Json& o, const char* chave) {
  auto it = o.find(chave);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

// A value as text: strings as they are, anything else in its JSON form.
std::string comoTexto(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  return v.dump();
}

GtkWidget* chip(const ChipDeAtendimento& c) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
  const std::string nome = "mensagens-chip-" + c.chave;
  gtk_widget_set_name(caixa, nome.c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(caixa), "chip-de-atendimento");
  estilizar(caixa, "box.chip-de-atendimento { border-radius: 12px; padding: 2px 9px;"
                   " background-color: alpha(@theme_fg_color, 0.07); }");
  if (c.chave == "etiqueta") {
    GtkWidget* ponto = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_size_request(ponto, 8, 8);
    gtk_widget_set_valign(ponto, GTK_ALIGN_CENTER);
    char cor[16];
    if (c.cor) std::snprintf(cor, sizeof cor, "#%06X", static_cast<unsigned>(*c.cor & 0xFFFFFFu));
    const std::string css = std::string("box { border-radius: 4px; min-width: 8px; min-height: 8px; background-color: ") +
                            (c.cor ? cor : "@theme_selected_bg_color") + "; }";
    estilizar(ponto, css);
    gtk_box_pack_start(GTK_BOX(caixa), ponto, FALSE, FALSE, 0);
  } else {
    const char* icone = c.chave == "atrasada" ? "dialog-warning-symbolic"
                        : c.chave == "adiada" ? "alarm-symbolic"
                                              : "emblem-ok-symbolic";
    GtkWidget* imagem = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(imagem), 14);
    if (c.chave == "atrasada") estilizar(imagem, "image { color: @error_color; }");
    gtk_box_pack_start(GTK_BOX(caixa), imagem, FALSE, FALSE, 0);
  }
  GtkWidget* rotulo = gtk_label_new(c.texto.c_str());
  estilizar(rotulo, "label { font-size: 12px; }");
  gtk_box_pack_start(GTK_BOX(caixa), rotulo, FALSE, FALSE, 0);
  return caixa;
}

void preencher(GtkWidget* fluxo, const std::vector<ChipDeAtendimento>& chips) {
  gtk::esvaziar(fluxo);
  for (const auto& c : chips) {
    GtkWidget* w = chip(c);
    gtk_flow_box_insert(GTK_FLOW_BOX(fluxo), w, -1);
    gtk_widget_show_all(gtk_widget_get_parent(w));
  }
}

GtkWidget* fluxoNovo() {
  GtkWidget* fluxo = gtk_flow_box_new();
  gtk_widget_set_name(fluxo, "mensagens-resumo-atendimento");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(fluxo), GTK_SELECTION_NONE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(fluxo), 6);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(fluxo), 4);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(fluxo), 64);
  gtk_widget_set_halign(fluxo, GTK_ALIGN_START);
  return fluxo;
}

struct Chips {
  std::shared_ptr<ContextoConversaMensagens> c;
  GtkWidget* fluxo = nullptr;
  PortaAtendimentoConversa* porta = nullptr;
  base::Ouvivel::Id ouvinte = 0;
  std::shared_ptr<bool> vivo;
  bool pediu = false;
};

void largarPorta(Chips& k) {
  if (k.porta && k.ouvinte) k.porta->removerOuvinte(k.ouvinte);
  k.porta = nullptr;
  k.ouvinte = 0;
}

void atualizar(Chips& k);

// The desk of the conversation while the view holds custody; none for a
// bridged website chat, which has no desk.
PortaAtendimentoConversa* portaDe(Chips& k) {
  if (!k.c->sessaoAtual() || k.c->siteChatwoot()) return nullptr;
  try {
    return &k.c->controle->atendimento();
  } catch (...) {
    return nullptr;
  }
}

base::Tarefa<void> carregar(PortaAtendimentoConversa* porta, std::shared_ptr<bool> vivo) {
  try {
    auto t = porta->carregar();
    co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // The row stays empty: the desk is a summary, not the conversation.
  }
  (void)vivo;
}

void atualizar(Chips& k) {
  PortaAtendimentoConversa* porta = portaDe(k);
  if (porta != k.porta) {
    largarPorta(k);
    if (porta) {
      k.porta = porta;
      Chips* p = &k;
      k.ouvinte = porta->adicionarOuvinte([p, vivo = k.vivo] {
        if (*vivo) atualizar(*p);
      });
    }
  }
  std::vector<ChipDeAtendimento> chips;
  if (porta) {
    const std::optional<RetratoAtendimento> r = porta->retrato();
    if (!r && !k.pediu) {
      // Nothing read yet: the summary asks once.
      k.pediu = true;
      base::disparar(carregar(porta, k.vivo), "ler o atendimento da conversa");
    }
    if (r) {
      const auto& conversas = r->conversas.json();
      for (const auto& item : conversas.is_array() ? conversas : Json::array()) {
        if (!item.is_object() || comoTexto(item.value("id", Json())) != k.c->conversaId) continue;
        chips = chipsDoResumo(ValorJson(item), r->etiquetas, Idioma::atual());
        break;
      }
    }
  }
  preencher(k.fluxo, chips);
  gtk_widget_set_visible(k.fluxo, !chips.empty());
}

} // namespace chips_de_atendimento_detalhe

namespace cad2 = chips_de_atendimento_detalhe;

std::vector<ChipDeAtendimento> chipsDoResumo(const ValorJson& conversa, const ValorJson& etiquetas,
                                             std::string_view idioma) {
  using cad2::Json;
  std::vector<ChipDeAtendimento> r;
  const Json& c = conversa.json();
  if (!c.is_object()) return r;
  if (cad2::verdadeiro(c, "atrasada")) r.push_back({"atrasada", textoAtendimento("SLA atrasado", idioma), std::nullopt});
  if (cad2::verdadeiro(c, "adiada")) r.push_back({"adiada", textoAtendimento("Conversa adiada", idioma), std::nullopt});
  if (auto it = c.find("estado"); it != c.end() && it->is_string() && it->get<std::string>() == "resolvida")
    r.push_back({"resolvida", textoAtendimento("Conversa resolvida", idioma), std::nullopt});
  // A value that is not a list carries no labels.
  std::set<std::string> ids;
  if (auto it = c.find("etiquetas"); it != c.end() && it->is_array())
    for (const auto& id : *it) ids.insert(cad2::comoTexto(id));
  const Json& catalogo = etiquetas.json();
  if (ids.empty() || !catalogo.is_array()) return r;
  for (const auto& e : catalogo) {
    if (!e.is_object()) continue;
    auto id = e.find("id");
    if (id == e.end() || !ids.contains(cad2::comoTexto(*id))) continue;
    auto cor = e.find("cor");
    r.push_back({"etiqueta", cad2::comoTexto(e.value("nome", Json())),
                 cor == e.end() ? std::nullopt : corDeEtiqueta(cad2::comoTexto(*cor))});
  }
  return r;
}

GtkWidget* ResumoAtendimento(const ValorJson& conversa, const ValorJson& etiquetas, std::string_view idioma) {
  GtkWidget* fluxo = cad2::fluxoNovo();
  cad2::preencher(fluxo, chipsDoResumo(conversa, etiquetas, idioma));
  return fluxo;
}

GtkWidget* chipsDeAtendimento(std::shared_ptr<ContextoConversaMensagens> contexto) {
  auto* k = new cad2::Chips{std::move(contexto)};
  k->fluxo = cad2::fluxoNovo();
  gtk_widget_set_no_show_all(k->fluxo, TRUE);
  gtk_widget_set_margin_start(k->fluxo, 12);
  gtk_widget_set_margin_end(k->fluxo, 12);
  k->vivo = partes_da_conversa::vidaDe(k->fluxo);
  g_signal_connect(k->fluxo, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     cad2::largarPorta(*static_cast<cad2::Chips*>(d));
                   }),
                   k);
  g_object_set_data_full(G_OBJECT(k->fluxo), "zerezi-chips-de-atendimento", k,
                         [](gpointer d) { delete static_cast<cad2::Chips*>(d); });
  partes_da_conversa::guardarRefresco(k->fluxo, [k] { cad2::atualizar(*k); });
  partes_da_conversa::seguirControle(k->fluxo, k->c, [k] {
    if (*k->c->viva) cad2::atualizar(*k);
  });
  cad2::atualizar(*k);
  return k->fluxo;
}

} // namespace zerezi
