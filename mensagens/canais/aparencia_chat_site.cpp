// The editor's appearance section: the chat's place on the page and its
// appearance block, each edit handed to the owner as a changed copy.
#include "mensagens/canais/aparencia_chat_site.hpp"

#include <gtk/gtk.h>

#include <array>
#include <cmath>
#include <vector>

#include "base/texto.hpp"
#include "mensagens/canais/aparencia_chat_site_regras.hpp"
#include "mensagens/canais/chat_do_site_campos.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace aparencia_chat_site_detalhe {

struct Item {
  const char* valor;
  const char* rotulo;
};

struct Escolha {
  const char* chave;
  const char* rotulo;
  std::vector<Item> itens;
};

const Escolha kPosicao{"posicao", "Posição no site", {{"direita", "Direita"}, {"esquerda", "Esquerda"}}};

const std::array<Escolha, 4> kEscolhas{{
    {"lancador",
     "Botão do chat",
     {{"bolha", "Bolha redonda"}, {"pilula", "Pílula com texto"}, {"aba", "Aba lateral"}, {"icone", "Só ícone"}}},
    {"janela",
     "Como a conversa abre",
     {{"flutuante", "Mini janela flutuante"},
      {"lateral", "Painel que empurra para o lado"},
      {"inferior", "Folha que sobe de baixo"},
      {"tela_cheia", "Tela cheia no celular"}}},
    {"tema", "Tema", {{"auto", "Automático"}, {"claro", "Claro"}, {"escuro", "Escuro"}}},
    {"fonte", "Fonte do chat", {{"herdar", "Usar a fonte do site"}, {"sistema", "Fonte do sistema"}}},
}};

struct Cor {
  const char* chave;
  const char* rotulo;
};
constexpr std::array<Cor, 2> kCores{{{"fundo", "Cor de fundo"}, {"texto", "Cor do texto"}}};

struct Regua {
  const char* chave;
  const char* rotulo;
  int maximo;
};
constexpr std::array<Regua, 3> kReguas{
    {{"borda_x", "Distância da lateral", 96}, {"borda_y", "Distância de baixo", 96}, {"cantos", "Cantos da janela", 28}}};

constexpr std::size_t kLimiteDoTextoDoBotao = 36;

struct AparenciaDoChatSiteState {
  EntradasDaAparencia e;
  GtkWidget* raiz = nullptr;
  GtkWidget* previa = nullptr;
  GtkWidget* posicao = nullptr;
  std::array<GtkWidget*, 4> escolhas{};
  GtkWidget* textoDoBotao = nullptr;
  GtkWidget* contador = nullptr;
  std::array<GtkWidget*, 2> cores{}, errosDasCores{};
  std::array<GtkWidget*, 3> legendas{}, reguas{};
  bool pintando = false;
  bool destruida = false;
  unsigned entregas = 0; // new inputs from the owner
};

constexpr const char* kEstado = "site-aparencia-estado";

EntradasDaPrevia entradasDaPrevia(const EntradasDaAparencia& e) {
  EntradasDaPrevia p;
  p.aparencia = e.aparencia;
  p.cor = e.cor;
  p.posicao = e.posicao;
  p.nome = e.nome;
  p.saudacao = e.saudacao;
  p.logoPng = e.logoPng;
  p.idioma = "auto";
  p.altura = 330;
  p.abertaNoInicio = false;
  return p;
}

void nomear(GtkWidget* w, const std::string& chave, const std::string& rotulo) {
  gtk_widget_set_name(w, chave.c_str());
  atk_object_set_name(gtk_widget_get_accessible(w), rotulo.c_str());
}

using chat_do_site::rotuloDoCampo;

// A labelled column: the caption, then the control.
GtkWidget* rotulado(const std::string& rotulo, GtkWidget* controle) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(caixa), rotuloDoCampo(rotulo), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), controle, FALSE, FALSE, 0);
  return caixa;
}

std::string legendaDaRegua(const Regua& r, int valor) { return t(r.rotulo) + std::string(": ") + std::to_string(valor) + " px"; }

std::string maiusculas(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// What the controls show, from the inputs; text fields keep what was typed.
void pintar(AparenciaDoChatSiteState& s) {
  s.pintando = true;
  auto mostrar = [](GtkWidget* combo, const Escolha& esc, const std::string& valor) {
    int i = 0;
    for (std::size_t k = 0; k < esc.itens.size(); ++k)
      if (valor == esc.itens[k].valor) i = static_cast<int>(k);
    if (gtk_combo_box_get_active(GTK_COMBO_BOX(combo)) != i) gtk_combo_box_set_active(GTK_COMBO_BOX(combo), i);
  };
  mostrar(s.posicao, kPosicao, s.e.posicao);
  for (std::size_t i = 0; i < kEscolhas.size(); ++i)
    mostrar(s.escolhas[i], kEscolhas[i], textoDaAparencia(s.e.aparencia, kEscolhas[i].chave));
  for (std::size_t i = 0; i < kReguas.size(); ++i) {
    const auto& r = kReguas[i];
    const int valor = numeroDaAparencia(s.e.aparencia, r.chave, 0);
    gtk::definirTexto(s.legendas[i], legendaDaRegua(r, valor));
    const double posicao = std::clamp(valor, 0, r.maximo);
    if (gtk_range_get_value(GTK_RANGE(s.reguas[i])) != posicao) gtk_range_set_value(GTK_RANGE(s.reguas[i]), posicao);
    // The value drawn beside the thumb reads the block's, even out of range.
    else if (valor != posicao) gtk_widget_queue_draw(s.reguas[i]);
  }
  s.pintando = false;
  if (s.previa) {
    gtk_widget_set_visible(s.previa, s.e.mostrarPrevia);
    if (s.e.mostrarPrevia) atualizarPreviaDoChatSite(s.previa, entradasDaPrevia(s.e));
  }
}

// Hands a new value to the owner. The section keeps it as its own input too,
// so a second edit before the owner answers builds on the first.
template <typename T>
void entregarAoDono(AparenciaDoChatSiteState& s, T& guardado, std::function<void(T)> aoMudar, T novo) {
  guardado = novo;
  const unsigned antes = s.entregas;
  g_object_ref(s.raiz);
  if (aoMudar) aoMudar(std::move(novo));
  if (!s.destruida && s.entregas == antes) pintar(s);
  g_object_unref(s.raiz);
}

void entregar(AparenciaDoChatSiteState& s, nlohmann::ordered_json nova) {
  entregarAoDono(s, s.e.aparencia, s.e.aoMudar, std::move(nova));
}

void mudarPosicao(AparenciaDoChatSiteState& s, std::string nova) {
  entregarAoDono(s, s.e.posicao, s.e.aoMudarPosicao, std::move(nova));
}

struct Ligacao {
  AparenciaDoChatSiteState* s;
  std::size_t indice; // into kEscolhas, kCores or kReguas; kEscolhas.size() for the position
};

GtkWidget* escolha(AparenciaDoChatSiteState& s, const Escolha& esc, std::size_t indice) {
  GtkWidget* combo = gtk_combo_box_text_new();
  (indice == kEscolhas.size() ? s.posicao : s.escolhas[indice]) = combo;
  const std::string rotulo = t(esc.rotulo);
  nomear(combo, std::string("site-aparencia-") + esc.chave, rotulo);
  for (const auto& item : esc.itens) gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(combo), item.valor, t(item.rotulo));
  auto* l = new Ligacao{&s, indice};
  g_object_set_data_full(G_OBJECT(combo), "site-aparencia-ligacao", l, +[](gpointer p) { delete static_cast<Ligacao*>(p); });
  g_signal_connect(combo, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer p) {
                     auto* l = static_cast<Ligacao*>(p);
                     if (l->s->pintando) return;
                     const gchar* id = gtk_combo_box_get_active_id(c);
                     if (!id) return;
                     if (l->indice == kEscolhas.size()) {
                       mudarPosicao(*l->s, id);
                       return;
                     }
                     auto nova = l->s->e.aparencia;
                     nova[kEscolhas[l->indice].chave] = id;
                     entregar(*l->s, std::move(nova));
                   }),
                   l);
  return rotulado(rotulo, combo);
}

// The launcher text is capped in UTF-16 units, as the service counts it.
void limitarTextoDoBotao(GtkEditable* campo, const gchar* novo, gint tamanho, gint* onde, gpointer) {
  const std::string atual = gtk_entry_get_text(GTK_ENTRY(campo));
  const std::string inserido(novo, tamanho < 0 ? std::char_traits<char>::length(novo) : std::size_t(tamanho));
  const std::size_t ocupado = base::comprimentoUtf16(atual);
  const std::size_t vaga = ocupado >= kLimiteDoTextoDoBotao ? 0 : kLimiteDoTextoDoBotao - ocupado;
  if (base::comprimentoUtf16(inserido) <= vaga) return;
  g_signal_stop_emission_by_name(campo, "insert-text");
  const std::string cabe = base::cortarUtf16(inserido, vaga);
  if (cabe.empty()) return;
  g_signal_handlers_block_by_func(campo, reinterpret_cast<gpointer>(limitarTextoDoBotao), nullptr);
  gtk_editable_insert_text(campo, cabe.c_str(), static_cast<gint>(cabe.size()), onde);
  g_signal_handlers_unblock_by_func(campo, reinterpret_cast<gpointer>(limitarTextoDoBotao), nullptr);
}

void contar(AparenciaDoChatSiteState& s) {
  const std::size_t n = base::comprimentoUtf16(gtk_entry_get_text(GTK_ENTRY(s.textoDoBotao)));
  gtk_label_set_text(GTK_LABEL(s.contador), (std::to_string(n) + "/" + std::to_string(kLimiteDoTextoDoBotao)).c_str());
}

GtkWidget* textoDoBotao(AparenciaDoChatSiteState& s) {
  GtkWidget* campo = gtk_entry_new();
  s.textoDoBotao = campo;
  const std::string rotulo = t("Texto do botão");
  nomear(campo, "site-aparencia-texto_lancador", rotulo);
  gtk_entry_set_max_length(GTK_ENTRY(campo), static_cast<gint>(kLimiteDoTextoDoBotao));
  gtk_entry_set_text(GTK_ENTRY(campo), base::cortarUtf16(textoDaAparencia(s.e.aparencia, "texto_lancador"),
                                                         kLimiteDoTextoDoBotao)
                                           .c_str());
  s.contador = gtk_label_new(nullptr);
  gtk_widget_set_name(s.contador, "site-aparencia-texto_lancador-contador");
  gtk_widget_set_halign(s.contador, GTK_ALIGN_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(s.contador), "dim-label");
  contar(s);
  g_signal_connect(campo, "insert-text", G_CALLBACK(limitarTextoDoBotao), nullptr);
  g_signal_connect(campo, "changed", G_CALLBACK(+[](GtkEditable* c, gpointer p) {
                     auto* s = static_cast<AparenciaDoChatSiteState*>(p);
                     contar(*s);
                     auto nova = s->e.aparencia;
                     nova["texto_lancador"] = gtk_entry_get_text(GTK_ENTRY(c));
                     entregar(*s, std::move(nova));
                   }),
                   &s);
  GtkWidget* caixa = rotulado(rotulo, campo);
  gtk_box_pack_start(GTK_BOX(caixa), s.contador, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* campoDeCor(AparenciaDoChatSiteState& s, std::size_t i) {
  const Cor& c = kCores[i];
  GtkWidget* campo = gtk_entry_new();
  s.cores[i] = campo;
  const std::string rotulo = t(c.rotulo);
  nomear(campo, std::string("site-aparencia-") + c.chave, rotulo);
  gtk_entry_set_max_length(GTK_ENTRY(campo), 7);
  gtk_entry_set_width_chars(GTK_ENTRY(campo), 9);
  gtk_entry_set_placeholder_text(GTK_ENTRY(campo), "#FFFFFF");
  gtk_entry_set_text(GTK_ENTRY(campo), textoDaAparencia(s.e.aparencia, c.chave).c_str());
  GtkWidget* erro = gtk_label_new(t("Use #RRGGBB"));
  s.errosDasCores[i] = erro;
  gtk_widget_set_name(erro, (std::string("site-aparencia-") + c.chave + "-erro").c_str());
  gtk_label_set_xalign(GTK_LABEL(erro), 0);
  estiloLocal(erro, "color: @error_color;");
  gtk_widget_set_no_show_all(erro, TRUE);
  auto* l = new Ligacao{&s, i};
  g_object_set_data_full(G_OBJECT(campo), "site-aparencia-ligacao", l, +[](gpointer p) { delete static_cast<Ligacao*>(p); });
  g_signal_connect(campo, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer p) {
                     auto* l = static_cast<Ligacao*>(p);
                     auto& s = *l->s;
                     const std::string texto = gtk_entry_get_text(GTK_ENTRY(e));
                     const bool valida = corValidaDoSite(texto);
                     // Shown once the person has typed, so a stored odd value does not scold.
                     gtk_widget_set_visible(s.errosDasCores[l->indice], !valida);
                     // An unfinished colour keeps the last good one in the block.
                     if (!valida) return;
                     auto nova = s.e.aparencia;
                     nova[kCores[l->indice].chave] = maiusculas(texto);
                     entregar(s, std::move(nova));
                   }),
                   l);
  GtkWidget* caixa = rotulado(rotulo, campo);
  gtk_box_pack_start(GTK_BOX(caixa), erro, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* regua(AparenciaDoChatSiteState& s, std::size_t i) {
  const Regua& r = kReguas[i];
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  s.legendas[i] = gtk_label_new(nullptr);
  gtk_widget_set_name(s.legendas[i], (std::string("site-aparencia-") + r.chave + "-legenda").c_str());
  gtk_label_set_xalign(GTK_LABEL(s.legendas[i]), 0);
  gtk_box_pack_start(GTK_BOX(caixa), s.legendas[i], FALSE, FALSE, 0);
  GtkWidget* escala = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, r.maximo, 1);
  s.reguas[i] = escala;
  nomear(escala, std::string("site-aparencia-") + r.chave, t(r.rotulo));
  gtk_scale_set_digits(GTK_SCALE(escala), 0);
  gtk_scale_set_draw_value(GTK_SCALE(escala), TRUE);
  gtk_scale_set_value_pos(GTK_SCALE(escala), GTK_POS_RIGHT);
  gtk_range_set_increments(GTK_RANGE(escala), 1, 1);
  auto* l = new Ligacao{&s, i};
  g_object_set_data_full(G_OBJECT(escala), "site-aparencia-ligacao", l, +[](gpointer p) { delete static_cast<Ligacao*>(p); });
  g_signal_connect(escala, "format-value", G_CALLBACK(+[](GtkScale*, gdouble v, gpointer p) -> gchar* {
                     auto* l = static_cast<Ligacao*>(p);
                     const Regua& r = kReguas[l->indice];
                     const int doBloco = numeroDaAparencia(l->s->e.aparencia, r.chave, 0);
                     // The block's value while the thumb sits where it put it.
                     const long mostrado = std::clamp(doBloco, 0, r.maximo) == std::lround(v) ? doBloco : std::lround(v);
                     return g_strdup_printf("%ld px", mostrado);
                   }),
                   l);
  g_signal_connect(escala, "value-changed", G_CALLBACK(+[](GtkRange* e, gpointer p) {
                     auto* l = static_cast<Ligacao*>(p);
                     if (l->s->pintando) return;
                     const Regua& r = kReguas[l->indice];
                     // Halves away from zero.
                     const long valor = std::lround(gtk_range_get_value(e));
                     if (numeroDaAparencia(l->s->e.aparencia, r.chave, -1) == valor) return;
                     auto nova = l->s->e.aparencia;
                     nova[r.chave] = valor;
                     entregar(*l->s, std::move(nova));
                   }),
                   l);
  gtk_box_pack_start(GTK_BOX(caixa), escala, FALSE, FALSE, 0);
  return caixa;
}

// Made only once asked for, and then kept: the owner's layout may hide it,
// and the person's open or closed window stays as left. Shown by the section
// alone, whatever the owner shows.
GtkWidget* previaDaSecao(AparenciaDoChatSiteState& s) {
  s.previa = PreviaDoChatSite(entradasDaPrevia(s.e));
  gtk_widget_show_all(s.previa);
  gtk_widget_set_no_show_all(s.previa, TRUE);
  return s.previa;
}

AparenciaDoChatSiteState* estadoDe(GtkWidget* w) {
  return w ? static_cast<AparenciaDoChatSiteState*>(g_object_get_data(G_OBJECT(w), kEstado)) : nullptr;
}

} // namespace aparencia_chat_site_detalhe

GtkWidget* AparenciaDoChatSite(EntradasDaAparencia entradas) {
  using namespace aparencia_chat_site_detalhe;
  auto* s = new AparenciaDoChatSiteState;
  s->e = std::move(entradas);
  s->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(s->raiz, "site-aparencia");
  g_object_set_data_full(G_OBJECT(s->raiz), kEstado, s,
                         +[](gpointer p) { delete static_cast<AparenciaDoChatSiteState*>(p); });
  g_signal_connect(s->raiz, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     if (auto* s = estadoDe(w)) s->destruida = true;
                   }),
                   nullptr);
  auto por = [s](GtkWidget* w) { gtk_box_pack_start(GTK_BOX(s->raiz), w, FALSE, FALSE, 0); };

  if (s->e.mostrarPrevia) por(previaDaSecao(*s));
  por(escolha(*s, kPosicao, kEscolhas.size()));
  for (std::size_t i = 0; i < kEscolhas.size(); ++i) por(escolha(*s, kEscolhas[i], i));
  por(textoDoBotao(*s));
  for (std::size_t i = 0; i < kCores.size(); ++i) por(campoDeCor(*s, i));
  GtkWidget* nota = gtk_label_new(t("O contraste é ajustado automaticamente para manter a leitura."));
  gtk_label_set_xalign(GTK_LABEL(nota), 0);
  gtk_label_set_line_wrap(GTK_LABEL(nota), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(nota), "dim-label");
  por(nota);
  for (std::size_t i = 0; i < kReguas.size(); ++i) por(regua(*s, i));
  pintar(*s);
  return s->raiz;
}

void atualizarAparenciaDoChatSite(GtkWidget* secao, EntradasDaAparencia entradas) {
  using namespace aparencia_chat_site_detalhe;
  auto* s = estadoDe(secao);
  if (!s) return;
  s->e = std::move(entradas);
  ++s->entregas;
  if (s->e.mostrarPrevia && !s->previa) {
    gtk_box_pack_start(GTK_BOX(s->raiz), previaDaSecao(*s), FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(s->raiz), s->previa, 0);
  }
  pintar(*s);
}

} // namespace zerezi
