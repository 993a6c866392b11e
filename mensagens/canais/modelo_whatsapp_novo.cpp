#include "mensagens/canais/modelo_whatsapp_novo.hpp"

#include <gtk/gtk.h>

#include <climits>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/janela/navegador.hpp"
#include "base/regex.hpp"
#include "base/sinal.hpp"
#include "base/texto.hpp"
#include "mensagens/canais/modelos_whatsapp_page.hpp"
#include "mensagens/canais/rotulos_dos_modelos.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/pedidos_de_canal.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace modelo_whatsapp_novo {

std::string idiomaInicialDoModelo() {
  const std::string& i = Idioma::atual();
  if (i == "en") return "en_US";
  if (i == "es") return "es";
  if (i == "ja") return "ja";
  return "pt_BR";
}

std::string previaDoModelo(std::string_view texto, const std::vector<std::string>& exemplos) {
  static const base::Regex kVariavel("\\{\\{\\s*(\\d+)\\s*\\}\\}");
  std::string r;
  std::size_t desde = 0;
  for (const auto& m : kVariavel.todas(texto)) {
    std::string digitos = m.grupo(1)->texto;
    digitos.erase(0, std::min(digitos.find_first_not_of('0'), digitos.size() - 1));
    const std::size_t n = digitos.size() > 9 ? SIZE_MAX : std::stoul(digitos);
    if (n < 1 || n > exemplos.size()) continue;
    r.append(texto.substr(desde, m.inicio() - desde));
    const std::string exemplo = base::aparar(exemplos[n - 1]);
    r += exemplo.empty() ? "{{" + std::to_string(n) + "}}" : exemplo;
    desde = m.fim();
  }
  r.append(texto.substr(desde));
  return r;
}

} // namespace modelo_whatsapp_novo

namespace modelo_whatsapp_novo_detalhe {

using namespace modelo_whatsapp_novo;
using nlohmann::json;

// From this width the preview stands beside the form.
constexpr int kLarguraLadoALado = 900;
constexpr int kMaximoDoCabecalho = 60;
constexpr int kMaximoDoTexto = 1024;

struct Formulario {
  explicit Formulario(ContaMensageiro c) : conta(std::move(c)), sessao(MensagensApi::capturarSessao()) {}

  ContaMensageiro conta;
  SessaoDeMensagens sessao;
  std::string categoria = "UTILITY";
  std::string idioma = idiomaInicialDoModelo();
  bool enviando = false;
  std::optional<std::string> erro;
  std::optional<ModeloDeMensagem> resultado;
  base::Sinal fechou;
  bool largo = false;

  GtkWidget* raiz = nullptr; // null once the page is gone
  GtkWidget* nome = nullptr;
  GtkWidget* dicaDoNome = nullptr;
  GtkWidget* dicaDaCategoria = nullptr;
  GtkWidget* cabecalho = nullptr;
  GtkTextBuffer* texto = nullptr;
  GtkWidget* vistaDoTexto = nullptr;
  GtkWidget* contadorDoTexto = nullptr;
  GtkWidget* exemplos = nullptr; // one row per variable
  std::vector<GtkWidget*> camposDosExemplos;
  GtkWidget* rodape = nullptr;
  GtkWidget* previa = nullptr;
  GtkWidget* previaCabecalho = nullptr;
  GtkWidget* previaTexto = nullptr;
  GtkWidget* previaRodape = nullptr;
  GtkWidget* lugarLargo = nullptr;
  GtkWidget* lugarEstreito = nullptr;
  GtkWidget* erroRotulo = nullptr;
  GtkWidget* enviar = nullptr;
  GtkWidget* enviarIcone = nullptr;
  GtkWidget* enviarGirando = nullptr;

  bool aberta() const { return raiz && sessao.atual(); }
  std::string corpo() const {
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(texto, &a, &b);
    gchar* s = gtk_text_buffer_get_text(texto, &a, &b, FALSE);
    std::string r = s;
    g_free(s);
    return r;
  }
  std::vector<std::string> textosDosExemplos() const {
    std::vector<std::string> r;
    for (GtkWidget* e : camposDosExemplos) r.push_back(base::aparar(gtk_entry_get_text(GTK_ENTRY(e))));
    return r;
  }
};
using Dono = std::shared_ptr<Formulario>;

Formulario* de(GtkWidget* raiz) {
  auto* d = static_cast<Dono*>(g_object_get_data(G_OBJECT(raiz), "modelo-novo"));
  return d ? d->get() : nullptr;
}

void nomear(GtkWidget* w, const char* chave, const std::string& acessivel) {
  gtk_widget_set_name(w, chave);
  atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

using rotulos_dos_modelos::fraco;
using rotulos_dos_modelos::rotulo;

// A labelled field: the label above what it names.
GtkWidget* comRotulo(const std::string& texto, GtkWidget* campo) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* l = rotulo(texto, "label { font-weight: 600; }");
  gtk_label_set_mnemonic_widget(GTK_LABEL(l), campo);
  gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), campo, FALSE, FALSE, 0);
  return caixa;
}

std::string contagem(int usados, int maximo) { return std::to_string(usados) + "/" + std::to_string(maximo); }

int caracteres(const std::string& s) { return static_cast<int>(g_utf8_strlen(s.c_str(), -1)); }

void atualizar(Formulario& f) {
  if (!f.raiz) return;
  const std::string normalizado = nomeDeModeloNormalizado(gtk_entry_get_text(GTK_ENTRY(f.nome)));
  gtk::definirTexto(f.dicaDoNome, normalizado.empty()
                                      ? std::string(t("Só letras minúsculas, números e _ (ex.: lembrete_pedido)."))
                                      : std::string(t("Vai como")) + ": " + normalizado);
  gtk::definirTexto(f.dicaDaCategoria, f.categoria == "MARKETING"
                                           ? t("Ofertas, novidades e convites.")
                                           : t("Avisos sobre um pedido, conta ou atendimento que a pessoa já tem com você."));
  const std::string corpo = f.corpo();
  gtk::definirTexto(f.contadorDoTexto, contagem(caracteres(corpo), kMaximoDoTexto));

  const std::string cab = base::aparar(gtk_entry_get_text(GTK_ENTRY(f.cabecalho)));
  const std::string rod = base::aparar(gtk_entry_get_text(GTK_ENTRY(f.rodape)));
  const std::string previa = previaDoModelo(corpo, f.textosDosExemplos());
  gtk::definirTexto(f.previaCabecalho, cab);
  gtk_widget_set_visible(f.previaCabecalho, !cab.empty());
  gtk::definirTexto(f.previaTexto, previa.empty() ? "…" : previa);
  gtk::definirTexto(f.previaRodape, rod);
  gtk_widget_set_visible(f.previaRodape, !rod.empty());

  gtk_widget_set_visible(f.erroRotulo, f.erro.has_value());
  gtk::definirTexto(f.erroRotulo, f.erro.value_or(""));
  gtk_widget_set_sensitive(f.enviar, !f.enviando);
  gtk_widget_set_visible(f.enviarIcone, !f.enviando);
  gtk_widget_set_visible(f.enviarGirando, f.enviando);
  if (f.enviando) gtk_spinner_start(GTK_SPINNER(f.enviarGirando));
  else gtk_spinner_stop(GTK_SPINNER(f.enviarGirando));
}

// One example field per distinct variable of the body, kept in place.
void ajustarExemplos(Formulario& f) {
  const std::size_t n = variaveisDoModelo(f.corpo()).size();
  while (f.camposDosExemplos.size() < n) {
    const std::string i = std::to_string(f.camposDosExemplos.size() + 1);
    std::string texto = t("Exemplo para {{n}}");
    if (auto onde = texto.find("{{n}}"); onde != std::string::npos) texto.replace(onde, 5, "{{" + i + "}}");
    GtkWidget* campo = gtk_entry_new();
    nomear(campo, ("modelo-exemplo-" + i).c_str(), texto);
    GtkWidget* linha = comRotulo(texto, campo);
    gtk_widget_show_all(linha);
    gtk_box_pack_start(GTK_BOX(f.exemplos), linha, FALSE, FALSE, 0);
    g_signal_connect_swapped(campo, "changed", G_CALLBACK(+[](Formulario* fo) { atualizar(*fo); }), &f);
    f.camposDosExemplos.push_back(campo);
  }
  while (f.camposDosExemplos.size() > n) {
    GtkWidget* campo = f.camposDosExemplos.back();
    f.camposDosExemplos.pop_back();
    gtk_widget_destroy(gtk_widget_get_parent(campo));
  }
  gtk_widget_set_visible(f.exemplos, n > 0);
  atualizar(f);
}

void inserirVariavel(Formulario& f) {
  const std::size_t n = variaveisDoModelo(f.corpo()).size();
  GtkTextIter inicio, fim;
  gtk_text_buffer_get_selection_bounds(f.texto, &inicio, &fim);
  const std::string variavel = "{{" + std::to_string(n + 1) + "}}";
  gtk_text_buffer_insert(f.texto, &fim, variavel.c_str(), -1); // fim now stands after it
  gtk_text_buffer_place_cursor(f.texto, &fim);
  gtk_widget_grab_focus(f.vistaDoTexto);
}

// The body keeps to its limit however the text arrives (typed or pasted).
void limitarTexto(GtkTextBuffer* b, GtkTextIter* onde, gchar* texto, gint bytes, gpointer) {
  const int atuais = gtk_text_buffer_get_char_count(b);
  const glong novos = g_utf8_strlen(texto, bytes);
  if (atuais + novos <= kMaximoDoTexto) return;
  g_signal_stop_emission_by_name(b, "insert-text");
  const glong cabem = kMaximoDoTexto - atuais;
  if (cabem <= 0) return;
  const gchar* corte = g_utf8_offset_to_pointer(texto, cabem);
  std::string parte(texto, static_cast<std::size_t>(corte - texto));
  gtk_text_buffer_insert(b, onde, parte.c_str(), -1);
}

base::Tarefa<void> mandar(Dono f) {
  const std::string nome = nomeDeModeloNormalizado(gtk_entry_get_text(GTK_ENTRY(f->nome)));
  const std::string corpo = f->corpo();
  const std::vector<std::string> exemplos = f->textosDosExemplos();
  const std::string cab = base::aparar(gtk_entry_get_text(GTK_ENTRY(f->cabecalho)));
  const std::string rod = base::aparar(gtk_entry_get_text(GTK_ENTRY(f->rodape)));
  if (auto problema = problemaDoModelo({.cabecalho = cab, .exemplos = exemplos, .nome = nome, .rodape = rod,
                                        .texto = corpo})) {
    f->erro = t(*problema);
    atualizar(*f);
    co_return;
  }
  f->enviando = true;
  f->erro.reset();
  atualizar(*f);
  nlohmann::ordered_json modelo = {{"nome", nome},
                                   {"categoria", f->categoria},
                                   {"idioma", f->idioma},
                                   {"texto", base::aparar(corpo)},
                                   {"exemplos", exemplos},
                                   {"cabecalho", cab},
                                   {"rodape", rod}};
  try {
    auto pedido = MensagensApi::executarNaSessao(
        f->sessao, [c = f->conta, m = ValorJson(std::move(modelo))] { return PedidosDeCanal::criarModelo(c, m); });
    ModeloDeMensagem criado = co_await std::move(pedido);
    if (!f->aberta()) co_return;
    f->resultado = std::move(criado);
    if (Navegador* n = navegadorDe(f->raiz)) n->desempilhar();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (!f->raiz) co_return;
    f->enviando = false;
    f->erro = textoDoErroDeMensagens(std::current_exception());
    atualizar(*f);
  }
}

void enviar(const Dono& f) {
  // A lost session still answers: the request says the account changed.
  if (!f->raiz || f->enviando) return;
  base::disparar(mandar(f), "enviar um modelo do WhatsApp para aprovação");
}

GtkWidget* campoDeLinha(const char* chave, const std::string& acessivel, int maximo, bool contador) {
  GtkWidget* e = gtk_entry_new();
  nomear(e, chave, acessivel);
  gtk_entry_set_activates_default(GTK_ENTRY(e), FALSE);
  if (maximo > 0) gtk_entry_set_max_length(GTK_ENTRY(e), maximo);
  if (contador) {
    auto mostrar = +[](GtkEntry* e, gpointer) {
      const std::string n = contagem(static_cast<int>(gtk_entry_get_text_length(e)), gtk_entry_get_max_length(e));
      if (auto* l = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(e), "modelo-contador"))) gtk::definirTexto(l, n);
    };
    g_signal_connect(e, "changed", G_CALLBACK(mostrar), nullptr);
  }
  return e;
}

// A one-line field with its label above and its counter below, at the end.
GtkWidget* campoComContador(const std::string& texto, GtkWidget* campo) {
  GtkWidget* caixa = comRotulo(texto, campo);
  GtkWidget* contador = fraco(contagem(0, gtk_entry_get_max_length(GTK_ENTRY(campo))));
  gtk_label_set_xalign(GTK_LABEL(contador), 1);
  gtk_widget_set_name(contador, (std::string(gtk_widget_get_name(campo)) + "-contador").c_str());
  g_object_set_data(G_OBJECT(campo), "modelo-contador", contador);
  gtk_box_pack_start(GTK_BOX(caixa), contador, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* escolhaDaCategoria(const Dono& f) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  nomear(caixa, "modelo-categoria", t("Categoria"));
  gtk_style_context_add_class(gtk_widget_get_style_context(caixa), "linked");
  GtkWidget* primeiro = nullptr;
  for (auto [valor, texto] : {std::pair{"UTILITY", "Utilidade"}, std::pair{"MARKETING", "Marketing"}}) {
    GtkWidget* b = primeiro ? gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(primeiro), t(texto))
                            : gtk_radio_button_new_with_label(nullptr, t(texto));
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
    nomear(b, (std::string("modelo-categoria-") + valor).c_str(), t(texto));
    if (!primeiro) primeiro = b;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), f->categoria == valor);
    g_object_set_data(G_OBJECT(b), "modelo-valor", const_cast<char*>(valor));
    g_signal_connect(b, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                       if (!gtk_toggle_button_get_active(b)) return;
                       auto* fo = static_cast<Formulario*>(d);
                       fo->categoria = static_cast<const char*>(g_object_get_data(G_OBJECT(b), "modelo-valor"));
                       atualizar(*fo);
                     }),
                     f.get());
    gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
  }
  gtk_widget_set_halign(caixa, GTK_ALIGN_START);
  return caixa;
}

GtkWidget* escolhaDoIdioma(const Dono& f) {
  GtkWidget* c = gtk_combo_box_text_new();
  nomear(c, "modelo-idioma", t("Idioma"));
  for (const auto& i : modelos_whatsapp_page::idiomasDosModelos()) {
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(c), i.codigo, i.nome);
  }
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(c), f->idioma.c_str());
  g_signal_connect(c, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer d) {
                     // No choice keeps the language there was.
                     if (const char* id = gtk_combo_box_get_active_id(c)) static_cast<Formulario*>(d)->idioma = id;
                   }),
                   f.get());
  gtk_widget_set_halign(c, GTK_ALIGN_START);
  return c;
}

GtkWidget* campoDoTexto(const Dono& f) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  f->texto = gtk_text_buffer_new(nullptr);
  f->vistaDoTexto = gtk_text_view_new_with_buffer(f->texto);
  g_object_unref(f->texto); // the view holds it
  nomear(f->vistaDoTexto, "modelo-texto", t("Texto da mensagem"));
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(f->vistaDoTexto), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(f->vistaDoTexto), FALSE);
  g_object_set(f->vistaDoTexto, "left-margin", 8, "right-margin", 8, "top-margin", 6, "bottom-margin", 6, nullptr);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(rolagem), GTK_SHADOW_IN);
  // Four lines at least, ten at most; then it scrolls.
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), 4 * 20 + 12);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 10 * 20 + 12);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), f->vistaDoTexto);
  GtkWidget* rot = rotulo(t("Texto da mensagem"), "label { font-weight: 600; }");
  gtk_label_set_mnemonic_widget(GTK_LABEL(rot), f->vistaDoTexto);
  gtk_box_pack_start(GTK_BOX(caixa), rot, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), rolagem, FALSE, FALSE, 0);
  GtkWidget* rodape = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* dica = fraco(t("Use {{1}}, {{2}}… para o que muda em cada envio (nome, número do pedido)."));
  gtk_label_set_lines(GTK_LABEL(dica), 2);
  gtk_label_set_ellipsize(GTK_LABEL(dica), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(rodape), dica, TRUE, TRUE, 0);
  f->contadorDoTexto = fraco(contagem(0, kMaximoDoTexto));
  gtk_widget_set_name(f->contadorDoTexto, "modelo-texto-contador");
  gtk_widget_set_valign(f->contadorDoTexto, GTK_ALIGN_START);
  gtk_box_pack_end(GTK_BOX(rodape), f->contadorDoTexto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), rodape, FALSE, FALSE, 0);
  g_signal_connect(f->texto, "insert-text", G_CALLBACK(limitarTexto), nullptr);
  g_signal_connect_swapped(f->texto, "changed", G_CALLBACK(+[](Formulario* fo) { ajustarExemplos(*fo); }), f.get());
  return caixa;
}

GtkWidget* formulario(const Dono& f) {
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 16);
  gtk_container_set_border_width(GTK_CONTAINER(col), 16);

  f->nome = campoDeLinha("modelo-nome", t("Nome do modelo"), 0, false);
  GtkWidget* nome = comRotulo(t("Nome do modelo"), f->nome);
  f->dicaDoNome = fraco("");
  gtk_widget_set_name(f->dicaDoNome, "modelo-nome-dica");
  gtk_box_pack_start(GTK_BOX(nome), f->dicaDoNome, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(col), nome, FALSE, FALSE, 0);

  GtkWidget* categoria = comRotulo(t("Categoria"), escolhaDaCategoria(f));
  f->dicaDaCategoria = fraco("");
  gtk_widget_set_name(f->dicaDaCategoria, "modelo-categoria-dica");
  gtk_box_pack_start(GTK_BOX(categoria), f->dicaDaCategoria, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(col), categoria, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(col), comRotulo(t("Idioma"), escolhaDoIdioma(f)), FALSE, FALSE, 0);

  f->cabecalho = campoDeLinha("modelo-cabecalho", t("Cabeçalho (opcional)"), kMaximoDoCabecalho, true);
  gtk_box_pack_start(GTK_BOX(col), campoComContador(t("Cabeçalho (opcional)"), f->cabecalho), FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(col), campoDoTexto(f), FALSE, FALSE, 0);

  GtkWidget* variavel = gtk_button_new_with_label(t("Adicionar variável"));
  nomear(variavel, "modelo-variavel", t("Adicionar variável"));
  gtk_button_set_image(GTK_BUTTON(variavel), gtk_image_new_from_icon_name("insert-object-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(variavel), TRUE);
  gtk_button_set_relief(GTK_BUTTON(variavel), GTK_RELIEF_NONE);
  gtk_widget_set_halign(variavel, GTK_ALIGN_START);
  {
    std::weak_ptr<Formulario> fraca = f;
    gtk::aoClicar(variavel, [fraca] {
      if (auto dono = fraca.lock()) inserirVariavel(*dono);
    });
  }
  gtk_box_pack_start(GTK_BOX(col), variavel, FALSE, FALSE, 0);

  f->exemplos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(f->exemplos, "modelo-exemplos");
  gtk_widget_set_no_show_all(f->exemplos, TRUE);
  gtk_box_pack_start(GTK_BOX(col), f->exemplos, FALSE, FALSE, 0);

  f->rodape = campoDeLinha("modelo-rodape", t("Rodapé (opcional)"), kMaximoDoCabecalho, true);
  gtk_box_pack_start(GTK_BOX(col), campoComContador(t("Rodapé (opcional)"), f->rodape), FALSE, FALSE, 0);

  for (GtkWidget* e : {f->nome, f->cabecalho, f->rodape})
    g_signal_connect_swapped(e, "changed", G_CALLBACK(+[](Formulario* fo) { atualizar(*fo); }), f.get());

  f->lugarEstreito = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(col), f->lugarEstreito, FALSE, FALSE, 0);
  return col;
}

GtkWidget* PreviaDoModelo(Formulario& f) {
  const bool escuro = gtk::temaEscuro();
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 16);
  GtkWidget* titulo = fraco(t("Prévia"));
  gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 0);
  GtkWidget* fundo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  nomear(fundo, "modelo-previa", t("Prévia"));
  estilizar(fundo, std::string("box { border-radius: 12px; padding: 16px; background-color: ") +
                       (escuro ? "#0B141A" : "#EFEAE2") + "; }");
  GtkWidget* balao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(balao, "modelo-previa-balao");
  gtk_widget_set_halign(balao, GTK_ALIGN_START);
  const std::string corDoTexto = escuro ? "#FFFFFF" : "#111B21";
  estilizar(balao, std::string("box { border-radius: 8px; padding: 8px 10px; background-color: ") +
                       (escuro ? "#1F2C34" : "#FFFFFF") + "; }");
  f.previaCabecalho = rotulo("", ("label { font-weight: 700; color: " + corDoTexto + "; }").c_str());
  gtk_widget_set_name(f.previaCabecalho, "modelo-previa-cabecalho");
  f.previaTexto = rotulo("…", ("label { color: " + corDoTexto + "; }").c_str());
  gtk_widget_set_name(f.previaTexto, "modelo-previa-texto");
  f.previaRodape = rotulo("", ("label { font-size: 12px; color: alpha(" + corDoTexto + ", 0.6); }").c_str());
  gtk_widget_set_name(f.previaRodape, "modelo-previa-rodape");
  for (GtkWidget* l : {f.previaCabecalho, f.previaTexto, f.previaRodape}) {
    gtk_label_set_max_width_chars(GTK_LABEL(l), 44); // about 360 px
    gtk_label_set_selectable(GTK_LABEL(l), FALSE);
    gtk_box_pack_start(GTK_BOX(balao), l, FALSE, FALSE, 0);
  }
  gtk_widget_set_no_show_all(f.previaCabecalho, TRUE);
  gtk_widget_set_no_show_all(f.previaRodape, TRUE);
  gtk_box_pack_start(GTK_BOX(fundo), balao, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), fundo, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* barraDeEnvio(const Dono& f) {
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(barra), 12);
  f->enviar = gtk_button_new();
  gtk_widget_set_name(f->enviar, "modelo-enviar");
  gtk_style_context_add_class(gtk_widget_get_style_context(f->enviar), "suggested-action");
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  f->enviarIcone = gtk_image_new_from_icon_name("mail-send-symbolic", GTK_ICON_SIZE_BUTTON);
  f->enviarGirando = gtk_spinner_new();
  gtk_widget_set_no_show_all(f->enviarGirando, TRUE);
  gtk_box_pack_start(GTK_BOX(dentro), f->enviarIcone, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), f->enviarGirando, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_label_new(t("Enviar para aprovação")), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(f->enviar), dentro);
  atk_object_set_name(gtk_widget_get_accessible(f->enviar), t("Enviar para aprovação"));
  {
    std::weak_ptr<Formulario> fraca = f;
    gtk::aoClicar(f->enviar, [fraca] {
      if (auto dono = fraca.lock()) enviar(dono);
    });
  }
  gtk_box_pack_end(GTK_BOX(barra), f->enviar, FALSE, FALSE, 0);
  f->erroRotulo = rotulo("", "label { color: @error_color; }");
  gtk_widget_set_name(f->erroRotulo, "modelo-erro");
  gtk_label_set_xalign(GTK_LABEL(f->erroRotulo), 1);
  gtk_widget_set_no_show_all(f->erroRotulo, TRUE);
  // Read out as it appears: the refusal is the answer to pressing the button.
  atk_object_set_role(gtk_widget_get_accessible(f->erroRotulo), ATK_ROLE_ALERT);
  gtk_box_pack_end(GTK_BOX(barra), f->erroRotulo, TRUE, TRUE, 0);
  return barra;
}

void aplicarLargura(Formulario& f, int largura) {
  const bool largo = largura >= kLarguraLadoALado;
  if (largo != f.largo) {
    f.largo = largo;
    gtk::mudarDeLugar(f.previa, largo ? f.lugarLargo : f.lugarEstreito);
    gtk_widget_set_visible(f.lugarLargo, largo);
  }
  // Three fifths for the form, two for the preview.
  if (largo) {
    const int alvo = largura * 2 / 5;
    int atual = 0;
    gtk_widget_get_size_request(f.lugarLargo, &atual, nullptr);
    if (std::abs(atual - alvo) > 2) gtk_widget_set_size_request(f.lugarLargo, alvo, -1);
  }
}

void aoMudarDeTamanho(GtkWidget* raiz, GdkRectangle*, gpointer) {
  // Moving the preview inside an allocation would lay out twice; the next idle does it.
  if (g_object_get_data(G_OBJECT(raiz), "modelo-novo-layout")) return;
  g_object_set_data(G_OBJECT(raiz), "modelo-novo-layout", GINT_TO_POINTER(1));
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer d) -> gboolean {
        auto* raiz = static_cast<GtkWidget*>(d);
        g_object_set_data(G_OBJECT(raiz), "modelo-novo-layout", nullptr);
        if (Formulario* f = de(raiz); f && f->raiz) aplicarLargura(*f, gtk_widget_get_allocated_width(raiz));
        return G_SOURCE_REMOVE;
      },
      g_object_ref(raiz), g_object_unref);
}

GtkWidget* construir(const Dono& f) {
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  f->raiz = raiz;
  gtk_widget_set_name(raiz, "modelo-novo-page");
  g_object_set_data_full(G_OBJECT(raiz), "modelo-novo", new Dono(f), +[](gpointer d) { delete static_cast<Dono*>(d); });
  GtkWidget* barra = conta_extra::cabecalho(t("Novo modelo"), false);
  g_object_set(barra, "margin", 8, nullptr);
  gtk_box_pack_start(GTK_BOX(raiz), barra, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), formulario(f));
  gtk_box_pack_start(GTK_BOX(corpo), rolagem, TRUE, TRUE, 0);
  f->lugarLargo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(f->lugarLargo, "modelo-previa-ao-lado");
  gtk_widget_set_no_show_all(f->lugarLargo, TRUE);
  gtk_box_pack_start(GTK_BOX(corpo), f->lugarLargo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), corpo, TRUE, TRUE, 0);

  f->previa = PreviaDoModelo(*f);
  gtk_box_pack_start(GTK_BOX(f->lugarEstreito), f->previa, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(raiz), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), barraDeEnvio(f), FALSE, FALSE, 0);

  g_signal_connect(raiz, "size-allocate", G_CALLBACK(aoMudarDeTamanho), nullptr);
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     Formulario* f = de(w);
                     if (!f || !f->raiz) return;
                     f->raiz = nullptr;
                     f->fechou.disparar();
                   }),
                   nullptr);
  gtk_widget_show_all(raiz);
  ajustarExemplos(*f);
  return raiz;
}

} // namespace modelo_whatsapp_novo_detalhe

base::Tarefa<std::optional<ModeloDeMensagem>> abrirNovoModeloWhatsapp(GtkWidget* contexto, ContaMensageiro conta) {
  using namespace modelo_whatsapp_novo_detalhe;
  Navegador* n = contexto ? navegadorDe(contexto) : Navegador::raiz();
  if (!n) co_return std::nullopt;
  auto f = std::make_shared<Formulario>(std::move(conta));
  n->empilhar(construir(f));
  co_await f->fechou.esperar();
  co_return f->resultado;
}

} // namespace zerezi
