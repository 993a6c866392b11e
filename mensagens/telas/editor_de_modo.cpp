#include "mensagens/telas/editor_de_modo.hpp"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "mensagens/atendente/atendente_estado.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace editor_de_modo_detalhe {

using Json = nlohmann::ordered_json;

struct Opcao {
  const char* valor;
  const char* descricao;
};

constexpr Opcao kModos[] = {
    {"padrao", "Segue o que está configurado para a caixa."},
    {"desligado", "A IA não lê nem responde esta conversa."},
    {"sugerir", "A IA escreve um rascunho; você revisa e envia."},
    {"automatico", "A IA responde sozinha com as informações do agente e passa para você quando não sabe."},
};

constexpr const char* kDias[] = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};

struct Editor {
  EdicaoDeModo e;
  std::vector<ConversaMsg> conversasDaCaixa;
  std::vector<std::string> canaisConectados;
  std::vector<std::string> idsDosAgentes;
  std::function<void(ValorJson)> salvar;
  std::shared_ptr<bool> vivo = std::make_shared<bool>(true);

  GtkWidget* regras = nullptr;     // what shows only for the modes that answer
  GtkWidget* listaDeConversas = nullptr;
  GtkWidget* horario = nullptr;
  GtkWidget* inicio = nullptr;
  GtkWidget* fim = nullptr;
  GtkWidget* fuso = nullptr;
  GtkWidget* etiquetas = nullptr;
  GtkWidget* novaEtiqueta = nullptr;
  GtkWidget* salvarBotao = nullptr;
};

std::string comoTexto(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  return v.dump();
}

GtkWidget* rotulo(const std::string& texto, const char* css = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  if (css) estilizar(l, css);
  return l;
}

void nomear(GtkWidget* w, const std::string& nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome.c_str());
  atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

void atualizar(Editor& ed) {
  const EdicaoDeModo& e = ed.e;
  gtk_widget_set_visible(ed.regras, e.usaAgente());
  if (ed.listaDeConversas) gtk_widget_set_visible(ed.listaDeConversas, e.conversas != "todas");
  gtk_widget_set_visible(ed.horario, e.horarioLigado);
  gtk_button_set_label(GTK_BUTTON(ed.inicio), (std::string(t("das")) + " " + e.inicio).c_str());
  gtk_button_set_label(GTK_BUTTON(ed.fim), (std::string(t("às")) + " " + e.fim).c_str());
  gtk_widget_set_sensitive(ed.salvarBotao, e.podeSalvar());
}

void repintarEtiquetas(const std::shared_ptr<Editor>& ed);

GtkWidget* chipDaEtiqueta(const std::shared_ptr<Editor>& ed, const std::string& etiqueta) {
  GtkWidget* chip = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_widget_set_name(chip, ("modo-etiqueta-" + etiqueta).c_str());
  estilizar(chip, "box { border-radius: 12px; padding: 0 2px 0 9px; background-color: alpha(@theme_fg_color, 0.08); }");
  gtk_box_pack_start(GTK_BOX(chip), gtk_label_new(etiqueta.c_str()), FALSE, FALSE, 0);
  const std::string dica = std::string(t("Remover etiqueta")) + " " + etiqueta;
  GtkWidget* remover = gtk::botaoDeIcone("window-close-symbolic", ("modo-remover-etiqueta-" + etiqueta).c_str(), dica.c_str());
  gtk_button_set_relief(GTK_BUTTON(remover), GTK_RELIEF_NONE);
  std::weak_ptr<Editor> fraco = ed;
  gtk::aoClicar(remover, [fraco, etiqueta] {
    auto ed = fraco.lock();
    if (!ed) return;
    auto& l = ed->e.etiquetas;
    l.erase(std::remove(l.begin(), l.end(), etiqueta), l.end());
    // The chip's own button goes with it; repaint once its click is over.
    g_idle_add_full(
        G_PRIORITY_DEFAULT, +[](gpointer d) -> gboolean {
          if (auto ed = static_cast<std::weak_ptr<Editor>*>(d)->lock()) repintarEtiquetas(ed);
          return G_SOURCE_REMOVE;
        },
        new std::weak_ptr<Editor>(ed), +[](gpointer d) { delete static_cast<std::weak_ptr<Editor>*>(d); });
  });
  gtk_box_pack_start(GTK_BOX(chip), remover, FALSE, FALSE, 0);
  return chip;
}

void repintarEtiquetas(const std::shared_ptr<Editor>& ed) {
  gtk::esvaziar(ed->etiquetas);
  for (const auto& e : ed->e.etiquetas) gtk_container_add(GTK_CONTAINER(ed->etiquetas), chipDaEtiqueta(ed, e));
  gtk_widget_show_all(ed->etiquetas);
}

// A toggle chip that adds its value to a set while pressed.
template <typename T>
GtkWidget* chipDeEscolha(const std::shared_ptr<Editor>& ed, const std::string& nome, const std::string& texto,
                         std::set<T> EdicaoDeModo::*conjunto, T valor) {
  GtkWidget* b = gtk_toggle_button_new_with_label(texto.c_str());
  nomear(b, nome, texto);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), (ed->e.*conjunto).count(valor) > 0);
  Editor* bruto = ed.get();
  g_signal_connect_data(
      b, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
        auto* f = static_cast<std::function<void(bool)>*>(d);
        (*f)(gtk_toggle_button_get_active(b));
      }),
      new std::function<void(bool)>([bruto, conjunto, valor](bool ligado) {
        if (ligado)
          (bruto->e.*conjunto).insert(valor);
        else
          (bruto->e.*conjunto).erase(valor);
      }),
      +[](gpointer d, GClosure*) { delete static_cast<std::function<void(bool)>*>(d); }, GConnectFlags(0));
  return b;
}

// Runs `f` with the new state on every toggle of a toggle button, or every
// change of a switch's "active"; `f` lives as long as the widget.
void aoAlternar(GtkWidget* w, std::function<void(bool)> f) {
  auto* dado = new std::function<void(bool)>(std::move(f));
  auto soltar = +[](gpointer d, GClosure*) { delete static_cast<std::function<void(bool)>*>(d); };
  if (GTK_IS_SWITCH(w)) {
    g_signal_connect_data(w, "notify::active", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer d) {
                            (*static_cast<std::function<void(bool)>*>(d))(gtk_switch_get_active(GTK_SWITCH(o)));
                          }),
                          dado, soltar, GConnectFlags(0));
    return;
  }
  g_signal_connect_data(w, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                          (*static_cast<std::function<void(bool)>*>(d))(gtk_toggle_button_get_active(b));
                        }),
                        dado, soltar, GConnectFlags(0));
}

// A switch with its title and the line under it.
GtkWidget* linhaDeChave(const std::string& nome, const std::string& titulo, const std::string& linha, bool ligado,
                        std::function<void(bool)> mudou) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textos), rotulo(titulo), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), rotulo(linha, "label { font-size: 12px; opacity: 0.7; }"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
  GtkWidget* chave = gtk_switch_new();
  nomear(chave, nome, titulo);
  gtk_switch_set_active(GTK_SWITCH(chave), ligado);
  gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
  aoAlternar(chave, std::move(mudou));
  gtk_box_pack_end(GTK_BOX(caixa), chave, FALSE, FALSE, 0);
  return caixa;
}

// Hour and minute spin buttons in a dialog; none when cancelled.
base::Tarefa<std::optional<std::pair<int, int>>> escolherHora(std::string titulo, std::pair<int, int> hora) {
  GtkWidget* d = dialogos::novoDialogoComTitulo(titulo.c_str());
  if (!d) co_return std::nullopt;
  gtk_widget_set_name(d, "modo-hora-dialogo");
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* horas = gtk_spin_button_new_with_range(0, 23, 1);
  GtkWidget* minutos = gtk_spin_button_new_with_range(0, 59, 1);
  for (GtkWidget* s : {horas, minutos}) {
    gtk_spin_button_set_wrap(GTK_SPIN_BUTTON(s), TRUE);
    gtk_entry_set_activates_default(GTK_ENTRY(s), TRUE);
    gtk_entry_set_width_chars(GTK_ENTRY(s), 3);
  }
  nomear(horas, "modo-hora-horas", t("Horas"));
  nomear(minutos, "modo-hora-minutos", t("Minutos"));
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(horas), std::clamp(hora.first, 0, 23));
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(minutos), std::clamp(hora.second, 0, 59));
  gtk_box_pack_start(GTK_BOX(linha), horas, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), gtk_label_new(":"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), minutos, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), linha, FALSE, FALSE, 0);
  gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(d), t("OK"), GTK_RESPONSE_OK);
  gtk_widget_set_name(ok, "modo-hora-ok");
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  gtk_widget_show_all(d);
  dialogos::AguardaResposta espera(d, std::nullopt);
  const int resposta = co_await espera;
  if (resposta != GTK_RESPONSE_OK) co_return std::nullopt;
  gtk_spin_button_update(GTK_SPIN_BUTTON(horas));
  gtk_spin_button_update(GTK_SPIN_BUTTON(minutos));
  co_return std::pair{gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(horas)),
                      gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(minutos))};
}

base::Tarefa<void> pedirHora(std::weak_ptr<Editor> fraco, bool doInicio) {
  std::pair<int, int> hora;
  {
    auto ed = fraco.lock();
    if (!ed) co_return;
    hora = horaDoTexto(doInicio ? ed->e.inicio : ed->e.fim);
  }
  auto escolha = escolherHora(doInicio ? t("Início do expediente") : t("Fim do expediente"), hora);
  auto escolhida = co_await std::move(escolha);
  auto ed = fraco.lock();
  if (!escolhida || !ed || !*ed->vivo) co_return;
  (doInicio ? ed->e.inicio : ed->e.fim) = textoDaHora(escolhida->first, escolhida->second);
  atualizar(*ed);
}

GtkWidget* opcoesDeModo(const std::shared_ptr<Editor>& ed) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkRadioButton* grupo = nullptr;
  Editor* bruto = ed.get();
  for (const auto& o : kModos) {
    const std::string valor = o.valor;
    if (valor == "padrao" && ed->e.paraPadrao) continue;
    GtkWidget* b = gtk_radio_button_new_from_widget(grupo);
    grupo = GTK_RADIO_BUTTON(b);
    const std::string titulo = rotuloDoModo(valor);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
    gtk_box_pack_start(GTK_BOX(textos), rotulo(titulo, "label { font-weight: 600; }"), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(textos), rotulo(t(o.descricao), "label { font-size: 12px; opacity: 0.7; }"), FALSE,
                       FALSE, 0);
    gtk_container_add(GTK_CONTAINER(b), textos);
    nomear(b, "modo-" + valor, titulo);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), ed->e.modo == valor);
    gtk_box_pack_start(GTK_BOX(coluna), b, FALSE, FALSE, 0);
    aoAlternar(b, [bruto, valor](bool ligado) {
      if (!ligado) return;
      bruto->e.modo = valor;
      atualizar(*bruto);
    });
  }
  // A mode that no option names (an unknown stored value) leaves none chosen.
  if (grupo && std::none_of(std::begin(kModos), std::end(kModos), [&](const Opcao& o) {
        return ed->e.modo == o.valor && !(ed->e.paraPadrao && ed->e.modo == "padrao");
      })) {
    GtkWidget* nenhum = gtk_radio_button_new_from_widget(grupo);
    gtk_widget_set_no_show_all(nenhum, TRUE);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(nenhum), TRUE);
    gtk_box_pack_start(GTK_BOX(coluna), nenhum, FALSE, FALSE, 0);
  }
  return coluna;
}

GtkWidget* escolhaDoAgente(const std::shared_ptr<Editor>& ed, const std::vector<ValorJson>& agentes) {
  if (agentes.empty()) {
    GtkWidget* aviso = rotulo(t("Crie um agente antes: sem agente, a IA não responde ninguém."),
                              "label { color: @warning_color; }");
    gtk_widget_set_name(aviso, "modo-sem-agente");
    return aviso;
  }
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(linha), rotulo(t("Agente")), FALSE, FALSE, 0);
  GtkWidget* combo = gtk_combo_box_text_new();
  nomear(combo, "modo-agente", t("Agente"));
  for (const auto& a : agentes) {
    const std::string id = comoTexto(a.json().is_object() && a.json().contains("id") ? a.json()["id"] : Json());
    const std::string nome = comoTexto(a.json().is_object() && a.json().contains("nome") ? a.json()["nome"] : Json());
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(combo), id.c_str(), nome.c_str());
    ed->idsDosAgentes.push_back(id);
  }
  // An agent that is not offered shows no choice, and stays unless one is made.
  if (std::find(ed->idsDosAgentes.begin(), ed->idsDosAgentes.end(), ed->e.agente) != ed->idsDosAgentes.end())
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), ed->e.agente.c_str());
  Editor* bruto = ed.get();
  g_signal_connect(combo, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer d) {
                     auto* ed = static_cast<Editor*>(d);
                     if (const char* id = gtk_combo_box_get_active_id(c)) ed->e.agente = id;
                     atualizar(*ed);
                   }),
                   bruto);
  gtk_box_pack_start(GTK_BOX(linha), combo, TRUE, TRUE, 0);
  return linha;
}

GtkWidget* escolhaDasConversas(const std::shared_ptr<Editor>& ed) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget* tres = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_style_context_add_class(gtk_widget_get_style_context(tres), "linked");
  Editor* bruto = ed.get();
  GtkRadioButton* grupo = nullptr;
  const std::pair<const char*, const char*> kEscolhas[] = {
      {"todas", "Todas"}, {"escolhidas", "Só as escolhidas"}, {"exceto", "Todas, exceto"}};
  for (const auto& [valor, texto] : kEscolhas) {
    GtkWidget* b = gtk_radio_button_new_with_label_from_widget(grupo, t(texto));
    grupo = GTK_RADIO_BUTTON(b);
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
    nomear(b, std::string("modo-conversas-") + valor, t(texto));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), ed->e.conversas == valor);
    std::string v = valor;
    aoAlternar(b, [bruto, v](bool ligado) {
      if (!ligado) return;
      bruto->e.conversas = v;
      atualizar(*bruto);
    });
    gtk_box_pack_start(GTK_BOX(tres), b, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(coluna), tres, FALSE, FALSE, 0);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "modo-lista-de-conversas");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 220);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  for (const auto& c : ed->conversasDaCaixa) {
    const std::string nome = c.nome();
    GtkWidget* caixa = gtk_check_button_new_with_label(nome.c_str());
    nomear(caixa, "modo-conversa-" + c.id, nome);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(caixa), ed->e.lista.count(c.id) > 0);
    std::string id = c.id;
    aoAlternar(caixa, [bruto, id](bool ligado) {
      if (ligado)
        bruto->e.lista.insert(id);
      else
        bruto->e.lista.erase(id);
    });
    gtk_box_pack_start(GTK_BOX(lista), caixa, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(rolagem), lista);
  gtk_widget_set_no_show_all(rolagem, TRUE);
  gtk_widget_show_all(lista);
  ed->listaDeConversas = rolagem;
  gtk_box_pack_start(GTK_BOX(coluna), rolagem, FALSE, FALSE, 0);
  return coluna;
}

GtkWidget* escolhaDoHorario(const std::shared_ptr<Editor>& ed) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  GtkWidget* dias = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(dias), GTK_SELECTION_NONE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(dias), 7);
  for (int n = 0; n < 7; ++n)
    gtk_container_add(GTK_CONTAINER(dias), chipDeEscolha<int>(ed, "modo-dia-" + std::to_string(n), t(kDias[n]),
                                                              &EdicaoDeModo::dias, n));
  gtk_box_pack_start(GTK_BOX(coluna), dias, FALSE, FALSE, 0);

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  std::weak_ptr<Editor> fraco = ed;
  ed->inicio = gtk_button_new_with_label("");
  nomear(ed->inicio, "modo-inicio", t("Início do expediente"));
  gtk::aoClicar(ed->inicio, [fraco] { base::disparar(pedirHora(fraco, true), "escolher o início do expediente"); });
  ed->fim = gtk_button_new_with_label("");
  nomear(ed->fim, "modo-fim", t("Fim do expediente"));
  gtk::aoClicar(ed->fim, [fraco] { base::disparar(pedirHora(fraco, false), "escolher o fim do expediente"); });
  gtk_box_pack_start(GTK_BOX(linha), ed->inicio, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), ed->fim, FALSE, FALSE, 0);
  ed->fuso = gtk_entry_new();
  nomear(ed->fuso, "modo-fuso", t("Fuso horário"));
  gtk_entry_set_placeholder_text(GTK_ENTRY(ed->fuso), t("Fuso horário"));
  gtk_entry_set_text(GTK_ENTRY(ed->fuso), ed->e.fuso.c_str());
  Editor* bruto = ed.get();
  g_signal_connect(ed->fuso, "changed", G_CALLBACK(+[](GtkEditable* c, gpointer d) {
                     static_cast<Editor*>(d)->e.fuso = gtk_entry_get_text(GTK_ENTRY(c));
                   }),
                   bruto);
  gtk_box_pack_start(GTK_BOX(linha), ed->fuso, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linha, FALSE, FALSE, 0);
  gtk_widget_set_no_show_all(coluna, TRUE);
  gtk_widget_show_all(dias);
  gtk_widget_show_all(linha);
  ed->horario = coluna;
  return coluna;
}

GtkWidget* escolhaDasEtiquetas(const std::shared_ptr<Editor>& ed) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(coluna), rotulo(t("Só conversas com estas etiquetas (vazio = todas)")), FALSE, FALSE, 0);
  ed->etiquetas = gtk_flow_box_new();
  gtk_widget_set_name(ed->etiquetas, "modo-etiquetas");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(ed->etiquetas), GTK_SELECTION_NONE);
  gtk_box_pack_start(GTK_BOX(coluna), ed->etiquetas, FALSE, FALSE, 0);
  ed->novaEtiqueta = gtk_entry_new();
  nomear(ed->novaEtiqueta, "modo-nova-etiqueta", t("Nova etiqueta"));
  gtk_entry_set_placeholder_text(GTK_ENTRY(ed->novaEtiqueta), t("Nova etiqueta"));
  gtk_widget_set_halign(ed->novaEtiqueta, GTK_ALIGN_START);
  gtk_entry_set_width_chars(GTK_ENTRY(ed->novaEtiqueta), 18);
  auto* fraco = new std::weak_ptr<Editor>(ed);
  g_signal_connect_data(
      ed->novaEtiqueta, "activate", G_CALLBACK(+[](GtkEntry* campo, gpointer d) {
        auto ed = static_cast<std::weak_ptr<Editor>*>(d)->lock();
        if (!ed) return;
        const std::string texto = gtk_entry_get_text(campo);
        gtk_entry_set_text(campo, "");
        if (ed->e.adicionarEtiqueta(texto)) repintarEtiquetas(ed);
      }),
      fraco, +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Editor>*>(d); }, GConnectFlags(0));
  gtk_box_pack_start(GTK_BOX(coluna), ed->novaEtiqueta, FALSE, FALSE, 0);
  return coluna;
}

GtkWidget* escolhaDosCanais(const std::shared_ptr<Editor>& ed) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(coluna), rotulo(t("Só nestes canais (vazio = todos)")), FALSE, FALSE, 0);
  GtkWidget* chips = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(chips), GTK_SELECTION_NONE);
  for (const auto& canal : ed->canaisConectados)
    gtk_container_add(GTK_CONTAINER(chips),
                      chipDeEscolha<std::string>(ed, "modo-canal-" + canal, canal, &EdicaoDeModo::canais, canal));
  gtk_box_pack_start(GTK_BOX(coluna), chips, FALSE, FALSE, 0);
  return coluna;
}

} // namespace editor_de_modo_detalhe

GtkWidget* EditorDeModo(const EntradaDoEditorDeModo& entrada, std::function<void(ValorJson)> salvar) {
  using namespace editor_de_modo_detalhe;
  auto ed = std::make_shared<Editor>();
  ed->e = EdicaoDeModo::de(entrada);
  ed->conversasDaCaixa = entrada.conversasDaCaixa;
  ed->canaisConectados = entrada.canaisConectados;
  ed->salvar = std::move(salvar);

  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(raiz, "editor-de-modo");
  gtk_container_set_border_width(GTK_CONTAINER(raiz), 18);
  g_object_set_data_full(G_OBJECT(raiz), "editor-de-modo", new std::shared_ptr<Editor>(ed), +[](gpointer d) {
    auto* p = static_cast<std::shared_ptr<Editor>*>(d);
    *(*p)->vivo = false;
    delete p;
  });
  const std::string titulo = entrada.paraPadrao ? t("Padrão para as minhas caixas") : t("Modo desta caixa");
  GtkWidget* cabeca = rotulo(titulo, "label { font-size: 16px; font-weight: 700; }");
  gtk_widget_set_name(cabeca, "modo-titulo");
  gtk_box_pack_start(GTK_BOX(raiz), cabeca, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), opcoesDeModo(ed), FALSE, FALSE, 0);

  GtkWidget* regras = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(regras, "modo-regras");
  ed->regras = regras;
  gtk_box_pack_start(GTK_BOX(regras), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(regras), escolhaDoAgente(ed, entrada.agentes), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(regras), rotulo(t("Quando a IA age"), "label { font-weight: 700; }"), FALSE, FALSE, 0);
  if (!entrada.paraPadrao) gtk_box_pack_start(GTK_BOX(regras), escolhaDasConversas(ed), FALSE, FALSE, 0);
  Editor* bruto = ed.get();
  gtk_box_pack_start(GTK_BOX(regras),
                     linhaDeChave("modo-so-novos", t("Só contatos novos"), t("Primeira conversa nos últimos 7 dias."),
                                  ed->e.soNovos, [bruto](bool v) { bruto->e.soNovos = v; }),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(regras),
                     linhaDeChave("modo-horario", t("Só fora do expediente"),
                                  t("No horário de atendimento, quem responde é a equipe."), ed->e.horarioLigado,
                                  [bruto](bool v) {
                                    bruto->e.horarioLigado = v;
                                    atualizar(*bruto);
                                  }),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(regras), escolhaDoHorario(ed), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(regras), escolhaDasEtiquetas(ed), FALSE, FALSE, 0);
  if (entrada.paraPadrao && entrada.canaisConectados.size() >= 2)
    gtk_box_pack_start(GTK_BOX(regras), escolhaDosCanais(ed), FALSE, FALSE, 0);
  gtk_widget_show_all(regras);
  gtk_widget_set_no_show_all(regras, TRUE);
  gtk_box_pack_start(GTK_BOX(raiz), regras, FALSE, FALSE, 0);

  ed->salvarBotao = gtk_button_new_with_label(t("Salvar"));
  nomear(ed->salvarBotao, "modo-salvar", t("Salvar"));
  gtk_style_context_add_class(gtk_widget_get_style_context(ed->salvarBotao), "suggested-action");
  gtk_widget_set_halign(ed->salvarBotao, GTK_ALIGN_END);
  std::weak_ptr<Editor> fraco = ed;
  gtk::aoClicar(ed->salvarBotao, [fraco] {
    auto ed = fraco.lock();
    if (!ed || !ed->e.podeSalvar() || !ed->salvar) return;
    ed->salvar(ed->e.resultado());
  });
  gtk_box_pack_start(GTK_BOX(raiz), ed->salvarBotao, FALSE, FALSE, 0);

  repintarEtiquetas(ed);
  atualizar(*ed);
  return raiz;
}

base::Tarefa<std::optional<ValorJson>> editarModo(EntradaDoEditorDeModo entrada) {
  auto salvo = std::make_shared<std::optional<ValorJson>>();
  largura::Construtor construtor = [entrada = std::move(entrada), salvo](std::function<void()> fechar) -> GtkWidget* {
    GtkWidget* editor = EditorDeModo(entrada, [salvo, fechar](ValorJson config) {
      *salvo = std::move(config);
      fechar();
    });
    gtk_widget_show_all(editor);
    return editor;
  };
  auto painel = largura::esperarPainelMostrado(std::move(construtor),
                                               {.rolarConteudo = true, .nome = "editor-de-modo-painel"});
  co_await std::move(painel);
  co_return std::move(*salvo);
}

} // namespace zerezi
