#include "dazudirs/telas/editor_de_rotina.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "dazudirs/telas/painel_privado.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/resposta_do_dialogo.hpp"

namespace zerezi {

namespace {

// A number of the schedule, truncated; none for anything else.
std::optional<long long> inteiroDoQuando(const nlohmann::ordered_json& quando, const char* chave) {
  if (!quando.is_object()) return std::nullopt;
  const auto it = quando.find(chave);
  if (it == quando.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  if (!std::isfinite(v)) return std::nullopt;
  return static_cast<long long>(std::clamp(std::trunc(v), -1e15, 1e15));
}

std::optional<std::string> textoDoQuando(const nlohmann::ordered_json& quando, const char* chave) {
  if (!quando.is_object()) return std::nullopt;
  const auto it = quando.find(chave);
  if (it == quando.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool digitoDaHora(char c) { return c >= '0' && c <= '9'; }

} // namespace

bool horaDaRotinaValida(const std::string& hora) {
  if (hora.size() != 5 || hora[2] != ':') return false;
  if (!digitoDaHora(hora[0]) || !digitoDaHora(hora[1]) || !digitoDaHora(hora[3]) || !digitoDaHora(hora[4]))
    return false;
  const int h = (hora[0] - '0') * 10 + (hora[1] - '0');
  return h <= 23 && hora[3] <= '5';
}

FormularioDaRotina FormularioDaRotina::de(const std::optional<RotinaDaDazudir>& rotina) {
  FormularioDaRotina f;
  if (rotina) {
    const auto& q = rotina->quando.json();
    f.titulo = rotina->titulo;
    f.instrucao = rotina->instrucao;
    f.freq = textoDoQuando(q, "freq").value_or("diaria");
    f.minutos = static_cast<int>(std::clamp<long long>(inteiroDoQuando(q, "minutos").value_or(120), -1000000, 1000000));
    f.hora = textoDoQuando(q, "hora").value_or("08:00");
    f.dia = static_cast<int>(((inteiroDoQuando(q, "dia_semana").value_or(1) % 7) + 7) % 7);
    f.onde = rotina->onde;
    f.ativa = rotina->ativa;
  }
  f.minutos = std::clamp(f.minutos, kMinutosMinimos, kMinutosMaximos);
  return f;
}

void FormularioDaRotina::mudarOnde(const std::string& novo) {
  onde = novo;
  if (onde == "nuvem" && minutos < kMinutosNaNuvem) minutos = kMinutosNaNuvem;
}

std::optional<RotinaDaDazudir> FormularioDaRotina::salvar(const std::optional<RotinaDaDazudir>& editada,
                                                          const std::string& aparelhoDaqui,
                                                          std::int64_t agoraMicros) const {
  const std::string tituloLimpo = base::aparar(titulo);
  const std::string instrucaoLimpa = base::aparar(instrucao);
  if (tituloLimpo.empty() || instrucaoLimpa.empty() || !horaDaRotinaValida(hora)) return std::nullopt;
  RotinaDaDazudir r;
  r.id = editada ? editada->id : "r" + std::to_string(agoraMicros);
  r.titulo = tituloLimpo;
  r.instrucao = instrucaoLimpa;
  r.onde = onde;
  if (onde == "pc")
    // A routine bound to another computer stays there when edited here.
    r.aparelho = editada && editada->onde == "pc" && !editada->aparelho.empty() ? editada->aparelho : aparelhoDaqui;
  r.ativa = ativa;
  nlohmann::ordered_json quando = nlohmann::ordered_json::object();
  quando["freq"] = freq;
  if (freq == "intervalo") quando["minutos"] = minutos;
  quando["hora"] = hora;
  quando["dia_semana"] = dia;
  r.quando = ValorJson(std::move(quando));
  r.ultima = 0;
  r.proxima = 0;
  return r;
}

std::vector<int> minutosDoIntervalo(int atual) {
  std::set<int> v = {15, 30, 60, 120, 180, 240, 360, 720};
  v.insert(atual);
  return {v.begin(), v.end()};
}

std::string rotuloDoIntervalo(int minutos) {
  if (minutos % 60 == 0) return preencher(t("A cada {n} h"), {{"n", std::to_string(minutos / 60)}});
  return preencher(t("A cada {n} min"), {{"n", std::to_string(minutos)}});
}

namespace {

struct OpcaoDaRotina {
  const char* valor;
  const char* rotulo;
};
constexpr OpcaoDaRotina kFrequenciasDaRotina[] = {{"intervalo", "A cada X minutos/horas"},
                                                  {"horaria", "A cada hora"},
                                                  {"diaria", "Diariamente"},
                                                  {"semanal", "Semanalmente"},
                                                  {"uma_vez", "Uma vez"}};
constexpr const char* kDiasDaRotina[] = {"domingo", "segunda", "terça", "quarta", "quinta", "sexta", "sábado"};
constexpr OpcaoDaRotina kLugaresDaRotina[] = {{"nuvem", "Na nuvem"}, {"pc", "Neste computador"}};

enum ColunaDoIntervalo { kColunaMinutos, kColunaRotulo, kColunaSensivel };

struct EditorDaRotina {
  FormularioDaRotina form;
  std::optional<RotinaDaDazudir> original;
  std::optional<RotinaDaDazudir> resultado;
  GtkWidget* dialogo = nullptr;
  GtkWidget* titulo = nullptr;
  GtkWidget* instrucao = nullptr;
  GtkWidget* freq = nullptr;
  GtkWidget* intervalo = nullptr;
  GtkWidget* linhaDaHora = nullptr;
  GtkWidget* hora = nullptr;
  GtkWidget* linhaDoDia = nullptr;
  GtkWidget* dia = nullptr;
  GtkWidget* onde = nullptr;
  GtkWidget* ativa = nullptr;
  std::string aparelhoDaqui;
  bool preenchendo = false;

  void lerCampos() {
    form.titulo = gtk::textoDoCampo(titulo);
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(instrucao));
    GtkTextIter a, z;
    gtk_text_buffer_get_bounds(b, &a, &z);
    gchar* txt = gtk_text_buffer_get_text(b, &a, &z, FALSE);
    form.instrucao = txt ? txt : "";
    g_free(txt);
    form.hora = gtk::textoDoCampo(hora);
  }

  void encherIntervalo() {
    GtkListStore* lista = gtk_list_store_new(3, G_TYPE_INT, G_TYPE_STRING, G_TYPE_BOOLEAN);
    int ativo = -1, i = 0;
    for (int m : minutosDoIntervalo(form.minutos)) {
      GtkTreeIter it;
      gtk_list_store_append(lista, &it);
      // The cloud does not run a routine every 15 minutes.
      const bool sensivel = m != FormularioDaRotina::kMinutosMinimos || form.onde == "pc";
      gtk_list_store_set(lista, &it, kColunaMinutos, m, kColunaRotulo, rotuloDoIntervalo(m).c_str(), kColunaSensivel,
                         sensivel, -1);
      if (m == form.minutos) ativo = i;
      ++i;
    }
    gtk_combo_box_set_model(GTK_COMBO_BOX(intervalo), GTK_TREE_MODEL(lista));
    g_object_unref(lista);
    gtk_combo_box_set_active(GTK_COMBO_BOX(intervalo), ativo);
  }

  // Shows the fields the frequency uses and the form's current values.
  void atualizar() {
    preenchendo = true;
    encherIntervalo();
    gtk_widget_set_visible(intervalo, form.freq == "intervalo");
    gtk_widget_set_visible(linhaDaHora, form.freq != "intervalo");
    gtk_widget_set_visible(linhaDoDia, form.freq == "semanal");
    preenchendo = false;
  }
};

GtkWidget* rotuloDoCampoDaRotina(const char* texto, GtkWidget* campo) {
  GtkWidget* r = gtk_label_new(t(texto));
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_mnemonic_widget(GTK_LABEL(r), campo);
  atk_object_set_name(gtk_widget_get_accessible(campo), t(texto));
  return r;
}

GtkWidget* comboDaRotina(const char* nome, const char* acessivel) {
  GtkWidget* c = gtk_combo_box_text_new();
  gtk_widget_set_name(c, nome);
  atk_object_set_name(gtk_widget_get_accessible(c), acessivel);
  return c;
}

} // namespace

base::Tarefa<std::optional<RotinaDaDazudir>> editarRotina(GtkWidget* origem, std::optional<RotinaDaDazudir> rotina,
                                                          std::string aparelhoDaqui) {
  auto e = std::make_shared<EditorDaRotina>();
  e->form = FormularioDaRotina::de(rotina);
  e->original = std::move(rotina);
  e->aparelhoDaqui = std::move(aparelhoDaqui);

  GtkWidget* d = gtk_dialog_new();
  e->dialogo = d;
  gtk_widget_set_name(d, "dazudir-rotina");
  gtk_window_set_title(GTK_WINDOW(d), t("Rotina da Dazudir"));
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  if (GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr; topo && GTK_IS_WINDOW(topo))
    gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_size_request(coluna, 420, -1);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);

  e->titulo = gtk_entry_new();
  gtk_widget_set_name(e->titulo, "dazudir-rotina-titulo");
  gtk_entry_set_text(GTK_ENTRY(e->titulo), e->form.titulo.c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(e->titulo), FALSE);
  gtk_box_pack_start(GTK_BOX(coluna), rotuloDoCampoDaRotina("Título", e->titulo), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), e->titulo, FALSE, FALSE, 0);
  GtkWidget* contador = gtk_label_new("");
  gtk_widget_set_name(contador, "dazudir-rotina-contador");
  gtk_label_set_xalign(GTK_LABEL(contador), 1);
  gtk_style_context_add_class(gtk_widget_get_style_context(contador), "dim-label");
  gtk_box_pack_start(GTK_BOX(coluna), contador, FALSE, FALSE, 0);
  painel::limitarCampo(e->titulo, FormularioDaRotina::kTituloMaximo, contador);

  e->instrucao = gtk_text_view_new();
  gtk_widget_set_name(e->instrucao, "dazudir-rotina-instrucao");
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(e->instrucao), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(e->instrucao), FALSE);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(e->instrucao)), e->form.instrucao.c_str(), -1);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(rolagem), GTK_SHADOW_IN);
  // Two to five lines of text.
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), 44);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 110);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), e->instrucao);
  gtk_box_pack_start(GTK_BOX(coluna), rotuloDoCampoDaRotina("O que fazer", e->instrucao), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), rolagem, FALSE, FALSE, 0);

  e->freq = comboDaRotina("dazudir-rotina-freq", t("Frequência"));
  for (const auto& f : kFrequenciasDaRotina)
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(e->freq), f.valor, t(f.rotulo));
  if (!gtk_combo_box_set_active_id(GTK_COMBO_BOX(e->freq), e->form.freq.c_str()))
    gtk_combo_box_set_active(GTK_COMBO_BOX(e->freq), -1);
  gtk_box_pack_start(GTK_BOX(coluna), e->freq, FALSE, FALSE, 0);

  e->intervalo = gtk_combo_box_new();
  gtk_widget_set_name(e->intervalo, "dazudir-rotina-intervalo");
  atk_object_set_name(gtk_widget_get_accessible(e->intervalo), t("Intervalo"));
  GtkCellRenderer* celula = gtk_cell_renderer_text_new();
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(e->intervalo), celula, TRUE);
  gtk_cell_layout_set_attributes(GTK_CELL_LAYOUT(e->intervalo), celula, "text", kColunaRotulo, "sensitive",
                                 kColunaSensivel, nullptr);
  gtk_box_pack_start(GTK_BOX(coluna), e->intervalo, FALSE, FALSE, 0);

  e->linhaDaHora = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  e->hora = gtk_entry_new();
  gtk_widget_set_name(e->hora, "dazudir-rotina-hora");
  gtk_entry_set_text(GTK_ENTRY(e->hora), e->form.hora.c_str());
  gtk_box_pack_start(GTK_BOX(e->linhaDaHora), rotuloDoCampoDaRotina("Hora (HH:MM)", e->hora), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(e->linhaDaHora), e->hora, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), e->linhaDaHora, FALSE, FALSE, 0);

  e->linhaDoDia = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  e->dia = comboDaRotina("dazudir-rotina-dia", t("Dia da semana"));
  for (int i = 0; i < 7; ++i)
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(e->dia), std::to_string(i).c_str(), t(kDiasDaRotina[i]));
  gtk_combo_box_set_active(GTK_COMBO_BOX(e->dia), e->form.dia);
  gtk_box_pack_start(GTK_BOX(e->linhaDoDia), rotuloDoCampoDaRotina("Dia da semana", e->dia), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(e->linhaDoDia), e->dia, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), e->linhaDoDia, FALSE, FALSE, 0);

  e->onde = comboDaRotina("dazudir-rotina-onde", t("Onde roda"));
  for (const auto& l : kLugaresDaRotina) gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(e->onde), l.valor, t(l.rotulo));
  if (!gtk_combo_box_set_active_id(GTK_COMBO_BOX(e->onde), e->form.onde.c_str()))
    gtk_combo_box_set_active(GTK_COMBO_BOX(e->onde), -1);
  gtk_box_pack_start(GTK_BOX(coluna), e->onde, FALSE, FALSE, 0);

  GtkWidget* linhaAtiva = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* rotuloAtiva = gtk_label_new(t("Ativa"));
  gtk_label_set_xalign(GTK_LABEL(rotuloAtiva), 0);
  e->ativa = gtk_switch_new();
  gtk_widget_set_name(e->ativa, "dazudir-rotina-ativa");
  gtk_switch_set_active(GTK_SWITCH(e->ativa), e->form.ativa);
  atk_object_set_name(gtk_widget_get_accessible(e->ativa), t("Ativa"));
  gtk_box_pack_start(GTK_BOX(linhaAtiva), rotuloAtiva, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(linhaAtiva), e->ativa, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linhaAtiva, FALSE, FALSE, 0);

  GtkWidget* fora = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(fora), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(fora), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(fora), 560);
  gtk_container_add(GTK_CONTAINER(fora), coluna);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), fora, TRUE, TRUE, 0);

  // Both buttons are the form's own, so a refused "Salvar" keeps the dialog open.
  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(botoes, GTK_ALIGN_END);
  gtk_container_set_border_width(GTK_CONTAINER(botoes), 12);
  GtkWidget* cancelar = gtk_button_new_with_label(t("Cancelar"));
  gtk_widget_set_name(cancelar, "dazudir-rotina-cancelar");
  GtkWidget* salvar = gtk_button_new_with_label(t("Salvar"));
  gtk_widget_set_name(salvar, "dazudir-rotina-salvar");
  gtk_style_context_add_class(gtk_widget_get_style_context(salvar), "suggested-action");
  gtk_box_pack_start(GTK_BOX(botoes), cancelar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(botoes), salvar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), botoes, FALSE, FALSE, 0);

  EditorDaRotina* ed = e.get();
  gtk::aoClicar(cancelar, [ed] { gtk_dialog_response(GTK_DIALOG(ed->dialogo), GTK_RESPONSE_CANCEL); });
  gtk::aoClicar(salvar, [ed] {
    ed->lerCampos();
    const auto agora = g_get_real_time();
    ed->resultado = ed->form.salvar(ed->original, ed->aparelhoDaqui, agora);
    if (ed->resultado) gtk_dialog_response(GTK_DIALOG(ed->dialogo), GTK_RESPONSE_ACCEPT);
  });
  g_signal_connect(e->freq, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer p) {
                     auto* ed = static_cast<EditorDaRotina*>(p);
                     if (ed->preenchendo) return;
                     if (const gchar* id = gtk_combo_box_get_active_id(c)) ed->form.freq = id;
                     ed->atualizar();
                   }),
                   ed);
  g_signal_connect(e->intervalo, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer p) {
                     auto* ed = static_cast<EditorDaRotina*>(p);
                     if (ed->preenchendo) return;
                     GtkTreeIter it;
                     if (!gtk_combo_box_get_active_iter(c, &it)) return;
                     gint m = 0;
                     gboolean sensivel = TRUE;
                     gtk_tree_model_get(gtk_combo_box_get_model(c), &it, kColunaMinutos, &m, kColunaSensivel, &sensivel,
                                        -1);
                     // A choice the place cannot take (reached by keyboard) goes back.
                     if (sensivel) ed->form.minutos = m;
                     ed->atualizar();
                   }),
                   ed);
  g_signal_connect(e->dia, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer p) {
                     auto* ed = static_cast<EditorDaRotina*>(p);
                     if (const int i = gtk_combo_box_get_active(c); i >= 0) ed->form.dia = i;
                   }),
                   ed);
  g_signal_connect(e->onde, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer p) {
                     auto* ed = static_cast<EditorDaRotina*>(p);
                     if (const gchar* id = gtk_combo_box_get_active_id(c)) ed->form.mudarOnde(id);
                     ed->atualizar();
                   }),
                   ed);
  g_signal_connect(e->ativa, "notify::active", G_CALLBACK(+[](GObject* s, GParamSpec*, gpointer p) {
                     static_cast<EditorDaRotina*>(p)->form.ativa = gtk_switch_get_active(GTK_SWITCH(s));
                   }),
                   ed);

  gtk::RespostaDoDialogo resposta(d);
  gtk_widget_show_all(d);
  e->atualizar();
  gtk_widget_grab_focus(e->titulo);
  const int r = co_await resposta;
  if (r != GTK_RESPONSE_ACCEPT) co_return std::nullopt;
  co_return std::move(e->resultado);
}

} // namespace zerezi
