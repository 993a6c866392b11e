#include "vexo/chat.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "base/sinal.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/regiao_viva.hpp"
#include "vexo/nucleo/api.hpp"
#include "vexo/nucleo/sessao.hpp"
#include "vexo/nucleo/textos.hpp"
#include "vexo/revisao_da_captura.hpp"

namespace zerezi {

namespace {

constexpr int kMaximoDoCampo = 6000;

constexpr const char* kCss = R"(
.vexo-painel { background-color: @theme_base_color; border-left: 1px solid alpha(@theme_fg_color, 0.12); }
.vexo-titulo { font-weight: bold; font-size: 1.1em; }
.vexo-erro { color: @error_color; }
.vexo-bolha { border-radius: 14px; padding: 8px 12px; }
.vexo-bolha-pessoa { background-color: alpha(@theme_selected_bg_color, 0.22); }
.vexo-bolha-vexo { background-color: alpha(@theme_fg_color, 0.08); }
.vexo-cartao { border-radius: 12px; padding: 12px; background-color: alpha(@theme_fg_color, 0.05);
               border: 1px solid alpha(@theme_fg_color, 0.10); }
.vexo-campo-moldura { border-radius: 10px; border: 1px solid alpha(@theme_fg_color, 0.2); padding: 4px 6px; }
.vexo-dica { color: alpha(@theme_fg_color, 0.5); }
)";

void instalarEstilo() {
  static bool feito = false;
  if (!feito) feito = gtk::instalarCss(kCss);
}

void nomear(GtkWidget* w, const std::string& nome) {
  if (AtkObject* a = gtk_widget_get_accessible(w)) atk_object_set_name(a, nome.c_str());
}

GtkWidget* rotulo(const std::string& texto, const char* nome = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_selectable(GTK_LABEL(l), FALSE);
  return l;
}

void classe(GtkWidget* w, const char* c) { gtk_style_context_add_class(gtk_widget_get_style_context(w), c); }

// A button with an icon and a text; its text is its accessible name.
GtkWidget* botaoComIcone(const char* nome, const char* icone, const std::string& texto) {
  GtkWidget* b = gtk_button_new_with_label(texto.c_str());
  gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  gtk_widget_set_name(b, nome);
  nomear(b, texto);
  return b;
}

GtkWidget* botaoDeTexto(const char* nome, const std::string& texto, bool cheio) {
  GtkWidget* b = gtk_button_new_with_label(texto.c_str());
  gtk_widget_set_name(b, nome);
  if (cheio) classe(b, "suggested-action");
  nomear(b, texto);
  return b;
}

class Chat {
public:
  explicit Chat(EntradasDoVexoChat e)
      : e_(std::move(e)), textos_(e_.ambiente.idioma, e_.traduzir), chave_(novaChaveDeIdempotencia()) {
    mensagens_.push_back({"assistant", tr("ola")});
  }

  ~Chat() {
    if (e_.sessao && ouvinte_) e_.sessao->removerOuvinte(ouvinte_);
  }

  GtkWidget* construir();
  static void aoMudarOCampo(GtkTextBuffer* b, gpointer d);
  // The panel is gone: nothing more is drawn or applied.
  void esconder() { mostrado_ = false; }

private:
  std::string tr(std::string_view chave) const { return textos_.t(chave); }
  bool podeCompor() const { return consentiu_ && !ocupado_ && !registroIniciado_ && !contaMudou_; }

  base::Tarefa<void> _executar(std::function<base::Tarefa<void>()> acao);
  bool _conferir();
  void _falha(const std::exception_ptr& erro);
  void _aoMudarConta();
  void _enviar();
  base::Tarefa<void> _corpoDoEnvio();
  void _anexar(bool print);
  base::Tarefa<void> _corpoDoAnexo(bool print);
  base::Tarefa<void> _prepararAnexos(ConversaoDeAnexos converter);
  base::Tarefa<void> _prepararEAvisar(ConversaoDeAnexos converter, std::shared_ptr<base::Sinal> fim);
  base::Tarefa<void> _corpoDaPreparacao(ConversaoDeAnexos converter);
  void _registrar();
  base::Tarefa<void> _corpoDoRegistro();
  void _listar();
  base::Tarefa<void> _corpoDaLista();
  void _consentir(bool aceitou);

  void desenhar();
  void desenharConversa();
  void desenharLista();
  void desenharRodape();
  void rolarAoFim();
  void disparar(std::function<base::Tarefa<void>()> acao, const char* oque) {
    escopo_.disparar(_executar(std::move(acao)), oque);
  }

  EntradasDoVexoChat e_;
  VexoTextos textos_;
  std::string chave_;
  base::Ouvivel::Id ouvinte_ = 0;

  std::vector<VexoMensagem> mensagens_;
  std::vector<VexoAnexo> anexos_;
  std::shared_ptr<const nlohmann::ordered_json> proposta_;
  std::string tituloDaProposta_;
  std::optional<VexoRecibo> recibo_;
  std::optional<std::vector<VexoRelato>> relatos_;
  std::optional<std::string> erro_;
  bool consentiu_ = false;
  bool recusou_ = false;
  bool ocupado_ = false;
  bool registrando_ = false;
  bool registroIniciado_ = false;
  bool verLista_ = false;
  bool contaMudou_ = false;
  bool respostaDevida_ = false;
  bool mostrado_ = true;

  GtkWidget* raiz_ = nullptr;
  GtkWidget* topo_ = nullptr;
  GtkWidget* erroLinha_ = nullptr;
  GtkWidget* rolagem_ = nullptr;
  GtkWidget* corpo_ = nullptr;
  GtkWidget* rodape_ = nullptr;
  GtkWidget* anexosCaixa_ = nullptr;
  GtkWidget* propostaCaixa_ = nullptr;
  GtkWidget* botaoAnexar_ = nullptr;
  GtkWidget* botaoPrint_ = nullptr;
  GtkWidget* campo_ = nullptr;
  GtkWidget* dicaDoCampo_ = nullptr;
  GtkWidget* botaoEnviar_ = nullptr;
  guint rolar_ = 0;

  // Last, so that its tasks go before the state they use.
  base::EscopoDeTarefas escopo_;
};

GtkWidget* Chat::construir() {
  instalarEstilo();
  raiz_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(raiz_, "vexo:painel");
  classe(raiz_, "vexo-painel");
  nomear(raiz_, tr("titulo"));

  GtkWidget* cabecalho = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_margin_start(cabecalho, 14);
  gtk_widget_set_margin_end(cabecalho, 8);
  gtk_widget_set_margin_top(cabecalho, 10);
  gtk_widget_set_margin_bottom(cabecalho, 10);
  GError* falha = nullptr;
  GdkPixbuf* foto =
      e_.avatar.empty() ? nullptr : gdk_pixbuf_new_from_file_at_scale(e_.avatar.c_str(), 40, 40, TRUE, &falha);
  if (falha) g_error_free(falha);
  GtkWidget* avatar = foto ? gtk_image_new_from_pixbuf(foto)
                           : gtk_image_new_from_icon_name("dialog-information-symbolic", GTK_ICON_SIZE_DND);
  if (foto) g_object_unref(foto);
  gtk_widget_set_name(avatar, "vexo:avatar");
  gtk_box_pack_start(GTK_BOX(cabecalho), avatar, FALSE, FALSE, 0);
  GtkWidget* titulo = gtk_label_new(tr("titulo").c_str());
  gtk_widget_set_name(titulo, "vexo:titulo");
  classe(titulo, "vexo-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(cabecalho), titulo, TRUE, TRUE, 0);
  GtkWidget* fechar = gtk::botaoDeIcone("window-close-symbolic", "vexo:fechar", tr("fechar").c_str());
  gtk::aoClicar(fechar, [this] {
    if (e_.fechar) e_.fechar();
  });
  gtk_box_pack_end(GTK_BOX(cabecalho), fechar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz_), cabecalho, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz_), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

  topo_ = botaoComIcone("vexo:meus", "mail-attachment-symbolic", tr("meus"));
  gtk_button_set_relief(GTK_BUTTON(topo_), GTK_RELIEF_NONE);
  gtk_widget_set_halign(topo_, GTK_ALIGN_START);
  gtk_widget_set_margin_start(topo_, 8);
  gtk_widget_set_margin_top(topo_, 4);
  gtk::aoClicar(topo_, [this] {
    if (verLista_) {
      verLista_ = false;
      desenhar();
    } else {
      _listar();
    }
  });
  gtk_box_pack_start(GTK_BOX(raiz_), topo_, FALSE, FALSE, 0);

  GtkWidget* regiao = gtk::regiaoViva();
  erroLinha_ = rotulo("", "vexo:erro");
  classe(erroLinha_, "vexo-erro");
  gtk_widget_set_margin_start(erroLinha_, 16);
  gtk_widget_set_margin_end(erroLinha_, 16);
  gtk_widget_set_no_show_all(erroLinha_, TRUE);
  gtk_box_pack_start(GTK_BOX(regiao), erroLinha_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz_), regiao, FALSE, FALSE, 0);

  rolagem_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem_), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(rolagem_, TRUE);
  corpo_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(corpo_, "vexo:corpo");
  gtk_widget_set_margin_start(corpo_, 14);
  gtk_widget_set_margin_end(corpo_, 14);
  gtk_widget_set_margin_top(corpo_, 10);
  gtk_widget_set_margin_bottom(corpo_, 10);
  gtk_container_add(GTK_CONTAINER(rolagem_), corpo_);
  gtk_box_pack_start(GTK_BOX(raiz_), rolagem_, TRUE, TRUE, 0);

  rodape_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(rodape_, "vexo:rodape");
  gtk_widget_set_no_show_all(rodape_, TRUE);
  gtk_widget_set_margin_start(rodape_, 12);
  gtk_widget_set_margin_end(rodape_, 12);
  gtk_widget_set_margin_bottom(rodape_, 12);
  anexosCaixa_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(anexosCaixa_, "vexo:anexos");
  propostaCaixa_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(propostaCaixa_, "vexo:proposta");
  gtk_box_pack_start(GTK_BOX(rodape_), anexosCaixa_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(rodape_), propostaCaixa_, FALSE, FALSE, 0);

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(linha, "vexo:compositor");
  gtk_widget_set_valign(linha, GTK_ALIGN_END);
  botaoAnexar_ = gtk::botaoDeIcone("mail-attachment-symbolic", "vexo:anexar", tr("anexar").c_str());
  gtk::aoClicar(botaoAnexar_, [this] { _anexar(false); });
  gtk_widget_set_valign(botaoAnexar_, GTK_ALIGN_END);
  gtk_box_pack_start(GTK_BOX(linha), botaoAnexar_, FALSE, FALSE, 0);
  if (e_.captura) {
    botaoPrint_ = gtk::botaoDeIcone("camera-photo-symbolic", "vexo:print", tr("print").c_str());
    gtk::aoClicar(botaoPrint_, [this] { _anexar(true); });
    gtk_widget_set_valign(botaoPrint_, GTK_ALIGN_END);
    gtk_box_pack_start(GTK_BOX(linha), botaoPrint_, FALSE, FALSE, 0);
  }

  campo_ = gtk_text_view_new();
  gtk_widget_set_name(campo_, "vexo:campo");
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(campo_), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(campo_), FALSE);
  nomear(campo_, tr("campo"));
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo_));
  g_signal_connect_after(buffer, "changed", G_CALLBACK(aoMudarOCampo), this);
  if (e_.teclado)
    e_.teclado(campo_, [this] {
      if (consentiu_ && !ocupado_ && !registroIniciado_) _enviar();
    });
  GtkWidget* rolagemDoCampo = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagemDoCampo), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  // One to four lines.
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagemDoCampo), 22);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagemDoCampo), 88);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagemDoCampo), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagemDoCampo), campo_);
  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(sobre), rolagemDoCampo);
  dicaDoCampo_ = gtk_label_new(tr("campo").c_str());
  gtk_widget_set_name(dicaDoCampo_, "vexo:campo-dica");
  classe(dicaDoCampo_, "vexo-dica");
  gtk_widget_set_halign(dicaDoCampo_, GTK_ALIGN_START);
  gtk_widget_set_valign(dicaDoCampo_, GTK_ALIGN_START);
  gtk_widget_set_margin_start(dicaDoCampo_, 2);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), dicaDoCampo_);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(sobre), dicaDoCampo_, TRUE);
  GtkWidget* moldura = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  classe(moldura, "vexo-campo-moldura");
  gtk_box_pack_start(GTK_BOX(moldura), sobre, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(linha), moldura, TRUE, TRUE, 0);

  botaoEnviar_ = gtk::botaoDeIcone("mail-send-symbolic", "vexo:enviar", tr("enviar").c_str());
  gtk::aoClicar(botaoEnviar_, [this] { _enviar(); });
  gtk_widget_set_valign(botaoEnviar_, GTK_ALIGN_END);
  gtk_box_pack_end(GTK_BOX(linha), botaoEnviar_, FALSE, FALSE, 0);

  GtkWidget* compositor = linha;
  if (e_.envolverCompositor) {
    CamposDoCompositorDoRelato c;
    c.child = linha;
    c.foco = campo_;
    c.habilitado = [this] { return podeCompor(); };
    c.prepararAnexos = [this](ConversaoDeAnexos converter) { return _prepararAnexos(std::move(converter)); };
    compositor = e_.envolverCompositor(std::move(c));
  }
  gtk_box_pack_end(GTK_BOX(rodape_), compositor, FALSE, FALSE, 0);
  gtk_widget_show_all(compositor);
  gtk_widget_show_all(anexosCaixa_);
  gtk_widget_show_all(propostaCaixa_);
  gtk_box_pack_end(GTK_BOX(raiz_), rodape_, FALSE, FALSE, 0);

  if (e_.sessao) ouvinte_ = e_.sessao->adicionarOuvinte([this] { _aoMudarConta(); });
  desenhar();
  gtk_widget_show_all(raiz_);
  return raiz_;
}

// At most 6000 characters: what is typed or pasted past it is cut.
void Chat::aoMudarOCampo(GtkTextBuffer* b, gpointer d) {
  auto* c = static_cast<Chat*>(d);
  if (gtk_text_buffer_get_char_count(b) > kMaximoDoCampo) {
    GtkTextIter de, ate;
    gtk_text_buffer_get_iter_at_offset(b, &de, kMaximoDoCampo);
    gtk_text_buffer_get_end_iter(b, &ate);
    gtk_text_buffer_delete(b, &de, &ate);
  }
  gtk_widget_set_visible(c->dicaDoCampo_, gtk_text_buffer_get_char_count(b) == 0);
}

// ---- the frame of every action ----

base::Tarefa<void> Chat::_executar(std::function<base::Tarefa<void>()> acao) {
  if (ocupado_) co_return;
  if (!_conferir()) {
    desenhar();
    co_return;
  }
  ocupado_ = true;
  erro_.reset();
  desenhar();
  std::exception_ptr falha;
  try {
    auto tarefa = acao();
    co_await std::move(tarefa);
  } catch (...) {
    falha = std::current_exception();
  }
  if (!mostrado_) co_return;
  if (falha) _falha(falha);
  ocupado_ = false;
  registrando_ = false;
  desenhar();
  rolarAoFim();
}

bool Chat::_conferir() {
  try {
    e_.api->conferirConta();
    return true;
  } catch (...) {}
  if (mostrado_) {
    contaMudou_ = true;
    consentiu_ = false;
    recusou_ = false;
    erro_ = "conta_alterada";
    mensagens_.clear();
    anexos_.clear();
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo_)), "", -1);
    proposta_.reset();
    tituloDaProposta_.clear();
    recibo_.reset();
    relatos_.reset();
  }
  return false;
}

void Chat::_falha(const std::exception_ptr& erro) {
  erro_ = chaveDaFalhaDoVexo(erro);
  if (*erro_ == "conta_alterada") {
    contaMudou_ = true;
    consentiu_ = false;
    recusou_ = false;
  }
}

void Chat::_aoMudarConta() {
  if (!mostrado_) return;
  if (!_conferir()) desenhar();
}

void Chat::_consentir(bool aceitou) {
  if (ocupado_) return;
  if (_conferir()) {
    consentiu_ = aceitou;
    recusou_ = !aceitou;
  }
  desenhar();
}

// ---- sending ----

void Chat::_enviar() {
  if (!consentiu_ || registroIniciado_) return;
  disparar([this] { return _corpoDoEnvio(); }, "enviar ao Vexo");
}

base::Tarefa<void> Chat::_corpoDoEnvio() {
  if (!consentiu_ || registroIniciado_) co_return;
  std::string texto = gtk::textoDoCampo(campo_);
  const auto inicio = texto.find_first_not_of(" \t\r\n");
  texto = inicio == std::string::npos ? std::string()
                                      : texto.substr(inicio, texto.find_last_not_of(" \t\r\n") - inicio + 1);
  if (texto.empty() && !respostaDevida_) co_return;
  if (!texto.empty()) {
    mensagens_.push_back({"user", texto});
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo_)), "", -1);
  }
  proposta_.reset();
  tituloDaProposta_.clear();
  respostaDevida_ = true;
  desenhar();
  rolarAoFim();
  auto pedido = e_.api->conversar(mensagens_, anexos_, e_.ambiente.idioma);
  VexoConversa resposta = co_await std::move(pedido);
  if (!mostrado_ || !_conferir()) co_return;
  mensagens_.push_back({"assistant", resposta.resposta});
  proposta_ = resposta.ticket;
  tituloDaProposta_ = resposta.tituloDoTicket();
  respostaDevida_ = false;
}

// ---- attachments ----

void Chat::_anexar(bool print) {
  if (!consentiu_ || registroIniciado_) return;
  disparar([this, print] { return _corpoDoAnexo(print); }, "anexar ao relato");
}

base::Tarefa<void> Chat::_corpoDoAnexo(bool print) {
  if (!consentiu_ || registroIniciado_) co_return;
  std::optional<VexoAnexo> novo;
  if (print) {
    if (!e_.captura || !e_.sessao) co_return;
    auto revisao = revisarCaptura(raiz_, e_.captura, textos_, *e_.sessao);
    novo = co_await std::move(revisao);
  } else {
    if (!e_.anexar) co_return;
    auto escolha = e_.anexar(raiz_);
    novo = co_await std::move(escolha);
  }
  if (!mostrado_ || !_conferir() || !novo) co_return;
  if (!VexoAnexo::cabe(anexos_, *novo)) throw VexoFalha("anexo_invalido");
  anexos_.push_back(std::move(*novo));
}

base::Tarefa<void> Chat::_prepararAnexos(ConversaoDeAnexos converter) {
  if (!consentiu_ || registroIniciado_) co_return;
  // Run in the chat's own scope: the composer that awaits it may outlive the chat.
  auto fim = std::make_shared<base::Sinal>();
  escopo_.disparar(_prepararEAvisar(std::move(converter), fim), "anexar ao relato");
  co_await fim->esperar();
}

base::Tarefa<void> Chat::_prepararEAvisar(ConversaoDeAnexos converter, std::shared_ptr<base::Sinal> fim) {
  struct Aviso {
    std::shared_ptr<base::Sinal> s;
    ~Aviso() { s->disparar(); }
  } aviso{std::move(fim)};
  auto tarefa = _executar([this, converter] { return _corpoDaPreparacao(converter); });
  co_await std::move(tarefa);
}

base::Tarefa<void> Chat::_corpoDaPreparacao(ConversaoDeAnexos converter) {
  if (!consentiu_ || registroIniciado_) co_return;
  const bool consentia = consentiu_, registrava = registroIniciado_;
  auto conversao = converter();
  std::vector<VexoAnexo> novos = co_await std::move(conversao);
  if (!mostrado_ || !_conferir() || consentiu_ != consentia || registroIniciado_ != registrava) co_return;
  std::vector<VexoAnexo> juntos = anexos_;
  for (const auto& a : novos) {
    if (juntos.size() > 3 || VexoAnexo::bytesDe(juntos) + a.tamanho() > VexoAnexo::kBytesNoTotal)
      throw VexoFalha("anexo_invalido");
    juntos.push_back(a);
  }
  anexos_ = std::move(juntos);
}

// ---- the report ----

void Chat::_registrar() {
  if (!consentiu_) return;
  disparar([this] { return _corpoDoRegistro(); }, "registrar o relato");
}

base::Tarefa<void> Chat::_corpoDoRegistro() {
  if (!consentiu_) co_return;
  registrando_ = true;
  registroIniciado_ = true;
  desenhar();
  auto criacao = e_.api->criar(e_.ambiente, anexos_, chave_, mensagens_, proposta_);
  VexoRecibo recibo = co_await std::move(criacao);
  if (!mostrado_ || !_conferir()) co_return;
  recibo_ = std::move(recibo);
  anexos_.clear();
  if (e_.aposCriar) e_.aposCriar();
}

void Chat::_listar() {
  if (ocupado_ || contaMudou_) return;
  verLista_ = true;
  desenhar();
  disparar([this] { return _corpoDaLista(); }, "listar os relatos");
}

base::Tarefa<void> Chat::_corpoDaLista() {
  auto pedido = e_.api->meusRelatos();
  std::vector<VexoRelato> lista = co_await std::move(pedido);
  if (!mostrado_ || !_conferir()) co_return;
  relatos_ = std::move(lista);
}

// ---- drawing ----

void Chat::desenhar() {
  if (!mostrado_ || !raiz_) return;
  const bool lista = verLista_;
  gtk_widget_set_name(topo_, lista ? "vexo:voltar" : "vexo:meus");
  gtk_button_set_label(GTK_BUTTON(topo_), tr(lista ? "voltar" : "meus").c_str());
  gtk_button_set_image(GTK_BUTTON(topo_),
                       gtk_image_new_from_icon_name(lista ? "user-available-symbolic" : "x-office-document-symbolic",
                                                    GTK_ICON_SIZE_BUTTON));
  nomear(topo_, tr(lista ? "voltar" : "meus"));
  gtk_widget_set_sensitive(topo_, !ocupado_ && !contaMudou_);

  if (erro_) {
    gtk::definirTexto(erroLinha_, tr(*erro_));
    gtk_widget_show(erroLinha_);
  } else {
    gtk_widget_hide(erroLinha_);
  }

  gtk::esvaziar(corpo_);
  if (!contaMudou_) {
    if (lista)
      desenharLista();
    else
      desenharConversa();
  }
  gtk_widget_show_all(corpo_);
  desenharRodape();
}

void Chat::desenharConversa() {
  if (!consentiu_) {
    GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_widget_set_name(cartao, "vexo:consentimento");
    classe(cartao, "vexo-cartao");
    GtkWidget* titulo = rotulo(tr("consentimento_titulo"));
    classe(titulo, "vexo-titulo");
    gtk_box_pack_start(GTK_BOX(cartao), titulo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(cartao), rotulo(tr("consentimento_texto")), FALSE, FALSE, 0);
    if (recusou_) {
      GtkWidget* regiao = gtk::regiaoViva();
      GtkWidget* recusa = rotulo(tr("consentimento_recusado"), "vexo:recusou");
      classe(recusa, "vexo-erro");
      gtk_box_pack_start(GTK_BOX(regiao), recusa, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(cartao), regiao, FALSE, FALSE, 0);
    }
    GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget* aceitar = botaoDeTexto("vexo:aceitar", tr("consentimento_aceitar"), true);
    GtkWidget* recusar = botaoDeTexto("vexo:recusar", tr("consentimento_recusar"), false);
    gtk_widget_set_sensitive(aceitar, !ocupado_);
    gtk_widget_set_sensitive(recusar, !ocupado_);
    gtk::aoClicar(aceitar, [this] { _consentir(true); });
    gtk::aoClicar(recusar, [this] { _consentir(false); });
    gtk_box_pack_start(GTK_BOX(botoes), aceitar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(botoes), recusar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(cartao), botoes, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo_), cartao, FALSE, FALSE, 0);
  }

  for (const auto& m : mensagens_) {
    const bool pessoa = m.role == "user";
    GtkWidget* bolha = rotulo(m.content, pessoa ? "vexo:bolha-pessoa" : "vexo:bolha-vexo");
    gtk_label_set_selectable(GTK_LABEL(bolha), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(bolha), 40);
    classe(bolha, "vexo-bolha");
    classe(bolha, pessoa ? "vexo-bolha-pessoa" : "vexo-bolha-vexo");
    gtk_widget_set_halign(bolha, pessoa ? GTK_ALIGN_END : GTK_ALIGN_START);
    if (pessoa)
      gtk_widget_set_margin_start(bolha, 40);
    else
      gtk_widget_set_margin_end(bolha, 40);
    gtk_box_pack_start(GTK_BOX(corpo_), bolha, FALSE, FALSE, 0);
  }

  if (ocupado_) {
    GtkWidget* regiao = gtk::regiaoViva();
    GtkWidget* linha = rotulo(tr(registrando_ ? "registrando" : "digitando"), "vexo:ocupado");
    classe(linha, "dim-label");
    gtk_box_pack_start(GTK_BOX(regiao), linha, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo_), regiao, FALSE, FALSE, 0);
  }

  if (recibo_) {
    GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_widget_set_name(cartao, "vexo:cartao-recibo");
    classe(cartao, "vexo-cartao");
    GtkWidget* numero = rotulo(tr("criado") + " #" + recibo_->id, "vexo:recibo");
    classe(numero, "vexo-titulo");
    gtk_box_pack_start(GTK_BOX(cartao), numero, FALSE, FALSE, 0);
    const std::string& resumo = recibo_->resumo.empty() ? tituloDaProposta_ : recibo_->resumo;
    if (!resumo.empty()) gtk_box_pack_start(GTK_BOX(cartao), rotulo(resumo, "vexo:recibo-resumo"), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo_), cartao, FALSE, FALSE, 0);
  }
}

void Chat::desenharLista() {
  if (!relatos_) return;
  if (relatos_->empty()) {
    GtkWidget* vazio = gtk_label_new(tr("vazio").c_str());
    gtk_widget_set_name(vazio, "vexo:vazio");
    gtk_widget_set_halign(vazio, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(vazio, GTK_ALIGN_CENTER);
    gtk_widget_set_vexpand(vazio, TRUE);
    gtk_box_pack_start(GTK_BOX(corpo_), vazio, TRUE, TRUE, 0);
    return;
  }
  for (const auto& r : *relatos_) {
    GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_widget_set_name(cartao, "vexo:relato");
    classe(cartao, "vexo-cartao");
    GtkWidget* titulo = rotulo(r.titulo, "vexo:relato-titulo");
    classe(titulo, "vexo-titulo");
    std::string sub = "#" + r.id + " · " + tr(r.estado);
    if (!r.versao.empty()) sub += " " + r.versao;
    if (!r.retorno.empty()) sub += "\n" + r.retorno;
    GtkWidget* subtitulo = rotulo(sub, "vexo:relato-subtitulo");
    classe(subtitulo, "dim-label");
    gtk_box_pack_start(GTK_BOX(cartao), titulo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(cartao), subtitulo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo_), cartao, FALSE, FALSE, 0);
  }
}

void Chat::desenharRodape() {
  const bool mostra = !verLista_ && !contaMudou_ && !recibo_;
  gtk_widget_set_visible(rodape_, mostra);
  if (!mostra) return;

  gtk::esvaziar(anexosCaixa_);
  for (std::size_t i = 0; i < anexos_.size(); ++i) {
    const auto& a = anexos_[i];
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_name(linha, "vexo:anexo");
    const bool video = a.mime().rfind("video/", 0) == 0;
    gtk_box_pack_start(GTK_BOX(linha),
                       gtk_image_new_from_icon_name(video ? "video-x-generic-symbolic" : "image-x-generic-symbolic",
                                                    GTK_ICON_SIZE_MENU),
                       FALSE, FALSE, 0);
    GtkWidget* nome = gtk_label_new(a.nome().c_str());
    gtk_widget_set_name(nome, "vexo:anexo-nome");
    gtk_label_set_xalign(GTK_LABEL(nome), 0);
    gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(linha), nome, TRUE, TRUE, 0);
    GtkWidget* remover = gtk::botaoDeIcone("edit-delete-symbolic", "vexo:remover", tr("remover").c_str());
    gtk_widget_set_sensitive(remover, !ocupado_ && !registroIniciado_);
    gtk::aoClicar(remover, [this, i] {
      if (ocupado_ || registroIniciado_ || i >= anexos_.size()) return;
      anexos_.erase(anexos_.begin() + static_cast<std::ptrdiff_t>(i));
      desenhar();
    });
    gtk_box_pack_end(GTK_BOX(linha), remover, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(anexosCaixa_), linha, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(anexosCaixa_);

  gtk::esvaziar(propostaCaixa_);
  if (proposta_) {
    GtkWidget* titulo = gtk_label_new(tituloDaProposta_.c_str());
    gtk_widget_set_name(titulo, "vexo:proposta-titulo");
    gtk_label_set_xalign(GTK_LABEL(titulo), 0);
    gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
    gtk_label_set_lines(GTK_LABEL(titulo), 3);
    gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
    classe(titulo, "vexo-titulo");
    GtkWidget* registrar = botaoDeTexto("vexo:registrar", tr("registrar"), true);
    gtk_widget_set_sensitive(registrar, consentiu_ && !ocupado_);
    gtk::aoClicar(registrar, [this] { _registrar(); });
    gtk_box_pack_start(GTK_BOX(propostaCaixa_), titulo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(propostaCaixa_), registrar, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(propostaCaixa_);

  const bool pode = podeCompor();
  for (GtkWidget* w : {botaoAnexar_, botaoPrint_, campo_, botaoEnviar_})
    if (w) gtk_widget_set_sensitive(w, pode);
}

void Chat::rolarAoFim() {
  if (rolar_ || !rolagem_) return;
  // After the next frame, once the new rows have their height.
  rolar_ = gtk_widget_add_tick_callback(
      rolagem_,
      +[](GtkWidget* w, GdkFrameClock*, gpointer d) -> gboolean {
        auto* c = static_cast<Chat*>(d);
        GtkAdjustment* a = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(w));
        gtk_adjustment_set_value(a, gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a));
        c->rolar_ = 0;
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

} // namespace

std::string chaveDaFalhaDoVexo(const std::exception_ptr& falha) {
  try {
    if (falha) std::rethrow_exception(falha);
  } catch (const VexoFalha& f) {
    for (const char* c : {"conta_alterada", "entrar", "anexo_invalido", "tipo_anexo_invalido", "video_invalido"})
      if (f.codigo() == c) return c;
  } catch (...) {}
  return "erro";
}

GtkWidget* VexoChat(EntradasDoVexoChat entradas) {
  auto* chat = new Chat(std::move(entradas));
  GtkWidget* w = chat->construir();
  // Answers that arrive once the panel is gone are dropped; the state goes
  // with the widget.
  g_signal_connect(w, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<Chat*>(d)->esconder(); }), chat);
  g_object_set_data_full(G_OBJECT(w), "zerezi-vexo-chat", chat, [](gpointer d) { delete static_cast<Chat*>(d); });
  return w;
}

} // namespace zerezi
