#include "mensagens/telas/compositor_da_conversa.hpp"

#include <map>

#include "mensagens/telas/compositor_da_conversa_privado.hpp"

namespace zerezi {

bool anexoDentroDoLimite(std::uint64_t bytes) { return bytes <= limiteDoAnexo; }

RegrasDoCompositor regrasDoCompositor(const std::optional<ContaMensageiro>& conta, const Mensageiro& mensageiro,
                                      const std::optional<ConversaMsg>& conversa, bool modoNota, bool siteChatwoot,
                                      std::int64_t agora) {
  RegrasDoCompositor r;
  if (conta && !conta->possoResponder()) {
    r.forma = FormaDoCompositor::soVer;
    return r;
  }
  const bool compartilhada = conta && conta->compartilhada();
  const bool humano = conversa && mensageiro.humanoAte7Dias() && conversa->janelaS(agora) == 0 &&
                      conversa->humanoS(agora) >= 1;
  if (mensageiro.temJanela24h() && conversa && conversa->janelaS(agora) == 0 && !modoNota && !humano) {
    r.forma = mensageiro.humanoAte7Dias() ? FormaDoCompositor::seteDias : FormaDoCompositor::foraDaJanela;
    r.notaInterna = compartilhada;
    return r;
  }
  r.anexar = !modoNota && !siteChatwoot && mensageiro.aceitaAnexo();
  r.audio = !modoNota && !siteChatwoot && mensageiro.aceitaAudio();
  r.sugerir = !modoNota && !siteChatwoot;
  r.atendimento = !siteChatwoot;
  return r;
}

std::string tempoDaGravacao(std::int64_t segundos) {
  if (segundos < 0) segundos = 0;
  const std::int64_t s = segundos % 60;
  return std::to_string(segundos / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

std::vector<std::string> mencoesDaNota(const std::vector<std::pair<std::string, std::string>>& mencoes,
                                       std::string_view texto) {
  std::vector<std::string> r;
  for (const auto& [id, mencao] : mencoes)
    if (!mencao.empty() && texto.find(mencao) != std::string_view::npos) r.push_back(id);
  return r;
}

namespace compositor_da_conversa_detalhe {

void nomear(GtkWidget* w, const char* nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome);
  if (!acessivel.empty()) atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

bool atual(const Estado& e) { return *e.viva && e.ctx->sessaoAtual(); }

// True while the widget is shown and the session current; a session found
// gone resets the composer.
bool leituraAtual(Estado& e) {
  if (!*e.viva) return false;
  if (e.ctx->sessaoAtual()) return true;
  mudouSessao(e);
  return false;
}

void avisar(const Estado& e, const std::string& texto) {
  if (*e.viva) e.ctx->avisar(texto);
}

std::string textoDoCampo(const Estado& e) {
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(e.campo));
  GtkTextIter a, z;
  gtk_text_buffer_get_bounds(b, &a, &z);
  gchar* s = gtk_text_buffer_get_text(b, &a, &z, FALSE);
  std::string r = s ? s : "";
  g_free(s);
  return r;
}

// The program's own changes are not edits: the caller runs digitou itself
// where it counts as one.
void porTexto(Estado& e, const std::string& texto) {
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(e.campo));
  g_signal_handler_block(b, e.aoMudar);
  gtk_text_buffer_set_text(b, texto.c_str(), -1);
  GtkTextIter fim;
  gtk_text_buffer_get_end_iter(b, &fim);
  gtk_text_buffer_place_cursor(b, &fim);
  g_signal_handler_unblock(b, e.aoMudar);
  gtk_widget_set_visible(e.dica, texto.empty());
}

bool nadaParaEnviar(const Estado& e) { return base::aparar(textoDoCampo(e)).empty() && e.pendentes.empty(); }

bool gravandoAgora(const Estado& e) { return e.inicioGravacao.has_value(); }

std::int64_t agoraS() { return static_cast<std::int64_t>(g_get_real_time() / 1000000); }

// ---- draft ----

// A closing save that failed, by account, inbox and conversation: the
// text and the draft it was to replace, offered to the next composer of the
// conversation, which saves it again. Memory only.
struct RascunhoPendente {
  std::string texto;
  std::string anterior;
};

std::map<std::string, RascunhoPendente>& rascunhosPendentes() {
  static std::map<std::string, RascunhoPendente> m;
  return m;
}

std::string chaveDoRascunho(const ContextoConversaMensagens& ctx) {
  const auto& a = ctx.controle->alvo();
  return nlohmann::json::array({a.contaZerezi, a.caixaId, a.conversaId}).dump();
}

// Saves the editor's text behind the previous save; the answer completes
// when this one did. The closing save goes on once the view is gone.
enum class AoFechar { nao, sim };
std::shared_ptr<Salvamento> iniciarSalvamento(const P& e, AoFechar aoFechar);

base::Tarefa<void> corpoDoSalvamento(P e, std::shared_ptr<Salvamento> anterior, std::shared_ptr<Salvamento> este,
                                     std::string texto, AoFechar aoFechar) {
  // Only a controller the view made lives on with the context; one it was
  // given may be gone with the view.
  const bool depoisDaVista = aoFechar == AoFechar::sim && e->ctx->controleProprio;
  auto sessao = [&] { return depoisDaVista ? e->ctx->sessaoDoControle() : e->ctx->sessaoAtual(); };
  try {
    if (anterior) co_await anterior->feito.esperar();
    if (sessao() && texto != e->rascunhoSalvo) {
      ControleConversaMensagens* controle = e->ctx->controle;
      bool guardado = false;
      try {
        auto pedido = controle->guardarRascunho(texto, e->rascunhoSalvo);
        guardado = co_await std::move(pedido);
      } catch (const ConflitoRascunhoConversa&) {
        if (atual(*e) && !e->conflitoAvisado) {
          e->conflitoAvisado = true;
          avisar(*e, t("O rascunho mudou em outra janela. Seu texto continua neste editor."));
        }
      }
      if (guardado && sessao()) {
        rascunhosPendentes().erase(chaveDoRascunho(*e->ctx));
        e->rascunhoGravadoEm = g_get_monotonic_time();
        e->rascunhoSalvo = texto;
        if (e->ctx->conversa) e->ctx->conversa->rascunho = texto;
        e->conflitoAvisado = false;
      }
    }
  } catch (const base::TarefaCancelada&) {
    este->feito.disparar();
    throw;
  } catch (...) {
    if (sessao()) este->erro = std::current_exception();
  }
  este->feito.disparar();
}

std::shared_ptr<Salvamento> salvarRascunho(const P& e) { return iniciarSalvamento(e, AoFechar::nao); }

std::shared_ptr<Salvamento> iniciarSalvamento(const P& e, AoFechar aoFechar) {
  auto este = std::make_shared<Salvamento>();
  if (!e->ctx->sessaoAtual()) {
    este->feito.disparar();
    return este;
  }
  auto anterior = std::exchange(e->ultimoSalvamento, este);
  base::disparar(corpoDoSalvamento(e, std::move(anterior), este, textoDoCampo(*e), aoFechar),
                 "guardar o rascunho de Mensagens");
  return este;
}

base::Tarefa<void> guardarDepoisDeDigitar(P e) {
  auto s = salvarRascunho(e);
  co_await s->feito.esperar();
  if (s->erro && atual(*e)) avisar(*e, t("Não foi possível salvar"));
}

void cancelarTimerRascunho(Estado& e) {
  if (e.timerRascunho) g_source_remove(std::exchange(e.timerRascunho, 0));
}

P* donoDe(GtkWidget* raiz) { return static_cast<P*>(g_object_get_data(G_OBJECT(raiz), "zerezi-compositor")); }

void digitou(const P& e) {
  if (!leituraAtual(*e)) return;
  atualizar(*e);
  if (e->ctx->conta() && !e->ctx->modoNota) {
    const std::string ultima = e->ctx->conversa ? e->ctx->conversa->ultimaEntradaId : std::string();
    try {
      e->ctx->controle->digitando(!textoDoCampo(*e).empty(), "digitando", ultima);
    } catch (...) {
      // Typing reports never show anything.
    }
  }
  cancelarTimerRascunho(*e);
  auto* fraco = new std::weak_ptr<Estado>(e);
  e->timerRascunho = g_timeout_add_full(
      G_PRIORITY_DEFAULT, 800,
      +[](gpointer d) -> gboolean {
        if (auto p = static_cast<std::weak_ptr<Estado>*>(d)->lock()) {
          p->timerRascunho = 0;
          base::disparar(guardarDepoisDeDigitar(p), "guardar o rascunho de Mensagens");
        }
        return G_SOURCE_REMOVE;
      },
      fraco, [](gpointer d) { delete static_cast<std::weak_ptr<Estado>*>(d); });
}

void limparTexto(Estado& e) { porTexto(e, ""); }

// ---- session ----

void mudouSessao(Estado& e) {
  cancelarTimerRascunho(e);
  if (*e.ctx->viva && e.ctx->controle) e.ctx->controle->pararDigitacao();
  abandonarGravacao(e);
  e.ctx->respondendo.reset();
  e.sugestoes.clear();
  e.sugestaoUsada.clear();
  e.pendentes.clear();
  ++e.versaoAnexos;
  ++e.versaoSugestoes;
  if (*e.viva) {
    limparTexto(e);
    atualizar(e);
  }
}

// ---- building ----

GtkWidget* faixa(const char* icone, const std::string& texto, const char* classe, const char* nome) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(linha, nome);
  gtk_style_context_add_class(gtk_widget_get_style_context(linha), classe);
  GtkWidget* i = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(i), 16);
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  estilizar(l, "label { font-size: 12.5px; }");
  gtk_box_pack_start(GTK_BOX(linha), i, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), l, TRUE, TRUE, 0);
  atk_object_set_name(gtk_widget_get_accessible(linha), texto.c_str());
  return linha;
}

GtkWidget* miniatura(const Pendente& p) {
  if (p.mime.starts_with("image/")) {
    GdkPixbufLoader* carregador = gdk_pixbuf_loader_new();
    gdk_pixbuf_loader_set_size(carregador, 40, 40);
    GtkWidget* img = nullptr;
    if (gdk_pixbuf_loader_write(carregador, reinterpret_cast<const guchar*>(p.bytes.data()), p.bytes.size(), nullptr) &&
        gdk_pixbuf_loader_close(carregador, nullptr)) {
      if (GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(carregador)) img = gtk_image_new_from_pixbuf(pb);
    } else {
      gdk_pixbuf_loader_close(carregador, nullptr);
    }
    g_object_unref(carregador);
    if (img) return img;
    return gtk_image_new_from_icon_name("image-x-generic-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  }
  return gtk_image_new_from_icon_name("text-x-generic-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
}

void refazerAnexos(const P& e) {
  gtk::esvaziar(e->anexosLista);
  for (std::size_t i = 0; i < e->pendentes.size(); ++i) {
    const Pendente& p = e->pendentes[i];
    GtkWidget* chip = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    const std::string nome = "mensagens-anexo-" + std::to_string(i);
    nomear(chip, nome.c_str(), p.nome);
    gtk_style_context_add_class(gtk_widget_get_style_context(chip), "mensagens-anexo");
    gtk_box_pack_start(GTK_BOX(chip), miniatura(p), FALSE, FALSE, 0);
    GtkWidget* l = gtk_label_new(p.nome.c_str());
    gtk_widget_set_name(l, "mensagens-anexo-nome");
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_max_width_chars(GTK_LABEL(l), 18);
    gtk_box_pack_start(GTK_BOX(chip), l, FALSE, FALSE, 0);
    GtkWidget* x = gtk::botaoDeIcone("window-close-symbolic", "mensagens-anexo-remover", t("Remover"));
    gtk_widget_set_sensitive(x, !e->enviando);
    std::weak_ptr<Estado> fraco = e;
    gtk::aoClicar(x, [fraco, i] {
      auto p = fraco.lock();
      if (!p || p->enviando || i >= p->pendentes.size()) return;
      p->pendentes.erase(p->pendentes.begin() + static_cast<std::ptrdiff_t>(i));
      ++p->versaoAnexos;
      atualizar(*p);
    });
    gtk_box_pack_start(GTK_BOX(chip), x, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(e->anexosLista), chip, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(e->anexosLista);
}

void refazerSugestoes(const P& e) {
  gtk::esvaziar(e->sugestoesCaixa);
  GtkWidget* top = gtk_widget_get_toplevel(e->raiz);
  int lj = 800, aj = 600;
  if (GTK_IS_WINDOW(top)) gtk_window_get_size(GTK_WINDOW(top), &lj, &aj);
  const int largura = std::clamp(lj - 110, 130, 460);
  for (std::size_t i = 0; i < e->sugestoes.size(); ++i) {
    const std::string texto = e->sugestoes[i];
    GtkWidget* b = gtk_button_new();
    gtk_widget_set_valign(b, GTK_ALIGN_START);
    const std::string nome = "mensagens-sugestao-" + std::to_string(i);
    nomear(b, nome.c_str(), texto);
    GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name("starred-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                       FALSE, 0);
    GtkWidget* l = gtk_label_new(texto.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    gtk_label_set_max_width_chars(GTK_LABEL(l), largura / 8);
    gtk_box_pack_start(GTK_BOX(dentro), l, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(b), dentro);
    std::weak_ptr<Estado> fraco = e;
    gtk::aoClicar(b, [fraco, texto] {
      if (auto p = fraco.lock()) usarSugestao(p, texto);
    });
    gtk_container_add(GTK_CONTAINER(e->sugestoesCaixa), b);
  }
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(e->sugestoesRolagem), std::max(60, aj * 18 / 100));
  gtk_widget_show_all(e->sugestoesCaixa);
}

void atualizar(Estado& e) {
  if (!*e.viva) return;
  P p = *donoDe(e.raiz);
  const auto conta = e.ctx->conta();
  const bool modoNota = e.ctx->modoNota;
  // Leaving note mode forgets who was mentioned.
  if (e.modoNotaAntes && !modoNota) e.mencoes.clear();
  e.modoNotaAntes = modoNota;
  const RegrasDoCompositor r =
      regrasDoCompositor(conta, *e.ctx->mensageiro(), e.ctx->conversa, modoNota, e.ctx->siteChatwoot(), agoraS());

  gtk_widget_set_visible(e.soVer, r.forma == FormaDoCompositor::soVer);
  const bool fechada = r.forma == FormaDoCompositor::seteDias || r.forma == FormaDoCompositor::foraDaJanela;
  gtk_widget_set_visible(e.fechada, fechada);
  gtk_widget_set_visible(e.compor, r.forma == FormaDoCompositor::compositor);
  if (fechada) {
    const bool seteDias = r.forma == FormaDoCompositor::seteDias;
    gtk_widget_set_name(e.fechada, seteDias ? "mensagens-janela-fechada" : "mensagens-fora-da-janela");
    gtk::definirTexto(e.fechadaTexto,
                      seteDias ? t("A Meta só deixa responder quem escreveu nos últimos 7 dias. Espere a pessoa "
                                   "escrever de novo.")
                               : t("Já passaram 24 horas desde a última mensagem deste contato. Pela regra da Meta, "
                                   "agora só dá para enviar um modelo aprovado."));
    gtk_widget_set_visible(e.enviarModelo, !seteDias);
    gtk_widget_set_visible(e.fechadaNota, r.notaInterna);
    gtk_widget_set_visible(e.fechadaBotoes, !seteDias || r.notaInterna);
  }
  if (r.forma != FormaDoCompositor::compositor) return;

  const bool gravando = gravandoAgora(e);
  gtk_widget_set_visible(e.anexos, !e.pendentes.empty());
  if (!e.pendentes.empty() && (e.anexosDesenhados != e.versaoAnexos || e.anexosComEnvio != e.enviando)) {
    e.anexosDesenhados = e.versaoAnexos;
    e.anexosComEnvio = e.enviando;
    refazerAnexos(p);
  }
  gtk_widget_set_visible(e.faixaNota, modoNota);

  gtk_widget_set_visible(e.citando, e.ctx->respondendo.has_value());
  if (e.ctx->respondendo) gtk::definirTexto(e.citandoTexto, e.ctx->respondendo->previa());

  const bool temRascunhoIa = e.ctx->conversa && e.ctx->conversa->sugestaoIa && !modoNota;
  gtk_widget_set_visible(e.rascunhoIa, temRascunhoIa);
  if (temRascunhoIa) {
    const auto& j = *e.ctx->conversa->sugestaoIa;
    std::string agente = campoDe(j, "agente_nome");
    if (agente.empty()) agente = t("Atendente IA");
    gtk::definirTexto(e.rascunhoIaTitulo, std::string(t("Rascunho de")) + " " + agente);
    gtk::definirTexto(e.rascunhoIaTexto, campoDe(j, "texto"));
  }

  const bool comSugestoes = !e.sugestoes.empty() && !modoNota;
  gtk_widget_set_visible(e.sugestoesRolagem, comSugestoes);
  if (comSugestoes && e.sugestoesDesenhadas != e.versaoSugestoes) {
    e.sugestoesDesenhadas = e.versaoSugestoes;
    refazerSugestoes(p);
  }

  gtk_widget_set_visible(e.mencionar, modoNota && r.atendimento && !e.mencoesNoPainel);
  gtk_widget_set_sensitive(e.mencionar, !gravando && !e.enviando);
  gtk_widget_set_visible(e.cancelarNota, modoNota);
  gtk_widget_set_visible(e.sugerir, r.sugerir);
  gtk_widget_set_sensitive(e.sugerir, !e.sugerindo && !gravando);
  gtk_widget_set_visible(e.sugerirGiro, e.sugerindo);
  if (e.sugerindo)
    gtk_spinner_start(GTK_SPINNER(e.sugerirGiro));
  else
    gtk_spinner_stop(GTK_SPINNER(e.sugerirGiro));
  gtk_widget_set_visible(e.anexar, r.anexar);
  gtk_widget_set_sensitive(e.anexar, !e.enviando && !gravando);
  gtk_widget_set_sensitive(e.cancelarNota, !gravando);
  gtk_widget_set_sensitive(e.emoji, !gravando);

  gtk_widget_set_visible(e.campoArea, !gravando);
  gtk_widget_set_visible(e.gravando, gravando);
  if (gravando) {
    const std::int64_t s = (g_get_monotonic_time() - *e.inicioGravacao) / 1000000;
    gtk::definirTexto(e.gravandoTempo, std::string(t("Gravando")) + " " + tempoDaGravacao(s));
  }
  const char* dica = modoNota ? t("Nota para a equipe") : t("Mensagem");
  gtk::definirTexto(e.dica, dica);
  atk_object_set_name(gtk_widget_get_accessible(e.campo), dica);
  gtk_widget_set_visible(e.dica, textoDoCampo(e).empty());
  GtkStyleContext* sc = gtk_widget_get_style_context(e.campoArea);
  if (modoNota)
    gtk_style_context_add_class(sc, "mensagens-campo-nota");
  else
    gtk_style_context_remove_class(sc, "mensagens-campo-nota");

  const bool microfone = nadaParaEnviar(e) && !modoNota && r.audio;
  const char* nome = microfone ? "mensagens-microfone" : "mensagens-enviar";
  const char* icone = microfone && !gravando ? "audio-input-microphone-symbolic" : "mail-send-symbolic";
  const char* dicaEnviar = microfone ? (gravando ? t("Enviar áudio") : t("Gravar áudio")) : t("Enviar");
  nomear(e.botaoEnviar, nome, dicaEnviar);
  gtk_widget_set_tooltip_text(e.botaoEnviar, dicaEnviar);
  gtk_image_set_from_icon_name(GTK_IMAGE(e.iconeEnviar), icone, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_sensitive(e.botaoEnviar, !e.enviando);
  GtkStyleContext* se = gtk_widget_get_style_context(e.botaoEnviar);
  if (modoNota)
    gtk_style_context_add_class(se, "mensagens-enviar-nota");
  else
    gtk_style_context_remove_class(se, "mensagens-enviar-nota");
}

// A closing save of this conversation that failed: once the session is
// current, its text is back in the editor and saved again over the draft it
// was to replace. A failure again is the editor's own to tell, and its close
// keeps the text once more.
void retomarRascunhoPendente(const P& e) {
  if (!e->ctx->sessaoAtual()) return;
  auto it = rascunhosPendentes().find(chaveDoRascunho(*e->ctx));
  if (it == rascunhosPendentes().end()) return;
  const RascunhoPendente pendente = std::move(it->second);
  rascunhosPendentes().erase(it);
  porTexto(*e, pendente.texto);
  e->rascunhoSalvo = pendente.anterior;
  salvarRascunho(e);
}

// The stored draft comes in only while the editor holds what it last saved.
void adotarRascunho(Estado& e) {
  if (!e.ctx->conversa || !e.ctx->sessaoAtual()) return;
  const std::string guardado = e.ctx->conversa->rascunho;
  if (textoDoCampo(e) != e.rascunhoSalvo) return;
  if (e.ultimoSalvamento && !e.ultimoSalvamento->feito.disparado()) return;
  if (e.rascunhoGravadoEm > 0 && e.ctx->leituraIniciadaEm < e.rascunhoGravadoEm) return;
  if (guardado != e.rascunhoSalvo) porTexto(e, guardado);
  e.rascunhoSalvo = guardado;
  e.conflitoAvisado = false;
}

void montar(const P& e) {
  Estado& s = *e;
  std::weak_ptr<Estado> fraco = e;
  s.raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  nomear(s.raiz, "mensagens-compositor", t("Mensagem"));
  gtk_widget_set_margin_start(s.raiz, 12);
  gtk_widget_set_margin_end(s.raiz, 12);
  gtk_widget_set_margin_top(s.raiz, 6);
  gtk_widget_set_margin_bottom(s.raiz, 10);
  // Class selectors reach the composer's parts: a widget's own sheet would not.
  static const bool estilo = gtk::instalarCss(
      "box.mensagens-faixa-nota { background-color: #FEF9C3; color: #713F12; padding: 6px 10px;"
      " border-radius: 8px; }"
      " box.mensagens-citando { border-left: 3px solid #16A34A; padding: 4px 8px;"
      " background-color: alpha(@theme_fg_color, 0.05); }"
      " box.mensagens-rascunho-ia { border: 1px solid alpha(#7C3AED, 0.4); border-radius: 10px;"
      " padding: 8px 10px; background-color: alpha(#7C3AED, 0.06); }"
      " box.mensagens-anexo { border: 1px solid alpha(@theme_fg_color, 0.15); border-radius: 8px;"
      " padding: 4px 6px; }"
      " .mensagens-campo-nota textview, .mensagens-campo-nota textview text"
      " { background-color: #FEF9C3; color: #422006; }"
      " button.mensagens-enviar-nota { background-image: none; background-color: #D97706; color: white; }"
      " label.mensagens-ponto-gravando { color: #DC2626; }");
  (void)estilo;

  s.soVer = gtk_label_new(t("Você pode ver esta caixa, mas quem compartilhou não liberou responder."));
  nomear(s.soVer, "mensagens-so-ver",
         t("Você pode ver esta caixa, mas quem compartilhou não liberou responder."));
  gtk_label_set_line_wrap(GTK_LABEL(s.soVer), TRUE);
  gtk_box_pack_start(GTK_BOX(s.raiz), s.soVer, FALSE, FALSE, 0);

  s.fechada = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(s.fechada, "mensagens-fora-da-janela");
  s.fechadaTexto = gtk_label_new("");
  gtk_widget_set_name(s.fechadaTexto, "mensagens-janela-texto");
  gtk_label_set_line_wrap(GTK_LABEL(s.fechadaTexto), TRUE);
  gtk_label_set_xalign(GTK_LABEL(s.fechadaTexto), 0);
  gtk_box_pack_start(GTK_BOX(s.fechada), s.fechadaTexto, FALSE, FALSE, 0);
  s.fechadaBotoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  s.enviarModelo = gtk_button_new_with_label(t("Enviar modelo aprovado"));
  nomear(s.enviarModelo, "mensagens-enviar-modelo", t("Enviar modelo aprovado"));
  gtk_style_context_add_class(gtk_widget_get_style_context(s.enviarModelo), "suggested-action");
  gtk::aoClicar(s.enviarModelo, [fraco] {
    if (auto p = fraco.lock(); p && atual(*p) && p->ctx->conta()) escolherModelo(p->ctx);
  });
  s.fechadaNota = gtk_button_new_with_label(t("Nota interna"));
  nomear(s.fechadaNota, "mensagens-nota-interna", t("Nota interna"));
  gtk::aoClicar(s.fechadaNota, [fraco] {
    auto p = fraco.lock();
    if (!p || !atual(*p)) return;
    p->ctx->modoNota = true;
    atualizar(*p);
    if (p->ctx->refazer) p->ctx->refazer();
    gtk_widget_grab_focus(p->campo);
  });
  gtk_box_pack_start(GTK_BOX(s.fechadaBotoes), s.enviarModelo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s.fechadaBotoes), s.fechadaNota, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s.fechada), s.fechadaBotoes, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s.raiz), s.fechada, FALSE, FALSE, 0);

  s.compor = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);

  s.anexos = gtk_scrolled_window_new(nullptr, nullptr);
  nomear(s.anexos, "mensagens-previa-anexos", t("Anexos"));
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(s.anexos), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  s.anexosLista = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_container_add(GTK_CONTAINER(s.anexos), s.anexosLista);
  gtk_box_pack_start(GTK_BOX(s.compor), s.anexos, FALSE, FALSE, 0);

  s.faixaNota = faixa("changes-prevent-symbolic", t("Nota interna: só a sua equipe vê. Não vai para o contato."),
                      "mensagens-faixa-nota", "mensagens-modo-nota");
  gtk_box_pack_start(GTK_BOX(s.compor), s.faixaNota, FALSE, FALSE, 0);

  s.citando = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  nomear(s.citando, "mensagens-citando", t("Respondendo"));
  gtk_style_context_add_class(gtk_widget_get_style_context(s.citando), "mensagens-citando");
  s.citandoTexto = gtk_label_new("");
  gtk_widget_set_name(s.citandoTexto, "mensagens-citando-texto");
  gtk_label_set_xalign(GTK_LABEL(s.citandoTexto), 0);
  gtk_label_set_lines(GTK_LABEL(s.citandoTexto), 2);
  gtk_label_set_line_wrap(GTK_LABEL(s.citandoTexto), TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(s.citandoTexto), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(s.citando), s.citandoTexto, TRUE, TRUE, 0);
  GtkWidget* fecharCitacao = gtk::botaoDeIcone("window-close-symbolic", "mensagens-citando-fechar", t("Fechar"));
  gtk::aoClicar(fecharCitacao, [fraco] {
    auto p = fraco.lock();
    if (!p) return;
    p->ctx->respondendo.reset();
    atualizar(*p);
    if (p->ctx->refazer) p->ctx->refazer();
  });
  gtk_box_pack_start(GTK_BOX(s.citando), fecharCitacao, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s.compor), s.citando, FALSE, FALSE, 0);

  s.rascunhoIa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  nomear(s.rascunhoIa, "mensagens-rascunho-ia", t("Atendente IA"));
  gtk_style_context_add_class(gtk_widget_get_style_context(s.rascunhoIa), "mensagens-rascunho-ia");
  s.rascunhoIaTitulo = gtk_label_new("");
  gtk_widget_set_name(s.rascunhoIaTitulo, "mensagens-rascunho-titulo");
  gtk_label_set_xalign(GTK_LABEL(s.rascunhoIaTitulo), 0);
  estilizar(s.rascunhoIaTitulo, "label { font-size: 11px; font-weight: 700; }");
  s.rascunhoIaTexto = gtk_label_new("");
  gtk_widget_set_name(s.rascunhoIaTexto, "mensagens-rascunho-texto");
  gtk_label_set_xalign(GTK_LABEL(s.rascunhoIaTexto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(s.rascunhoIaTexto), TRUE);
  gtk_label_set_lines(GTK_LABEL(s.rascunhoIaTexto), 6);
  gtk_label_set_ellipsize(GTK_LABEL(s.rascunhoIaTexto), PANGO_ELLIPSIZE_END);
  GtkWidget* botoesIa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(botoesIa, GTK_ALIGN_END);
  GtkWidget* descartar = gtk_button_new_with_label(t("Descartar"));
  nomear(descartar, "mensagens-rascunho-descartar", t("Descartar"));
  gtk_button_set_relief(GTK_BUTTON(descartar), GTK_RELIEF_NONE);
  gtk::aoClicar(descartar, [fraco] {
    if (auto p = fraco.lock()) base::disparar(descartarRascunhoDaIa(p), "descartar o rascunho da IA");
  });
  GtkWidget* usar = gtk_button_new_with_label(t("Usar e revisar"));
  nomear(usar, "mensagens-rascunho-usar", t("Usar e revisar"));
  gtk::aoClicar(usar, [fraco] {
    if (auto p = fraco.lock()) usarRascunhoDaIa(p);
  });
  gtk_box_pack_start(GTK_BOX(botoesIa), descartar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(botoesIa), usar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s.rascunhoIa), s.rascunhoIaTitulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s.rascunhoIa), s.rascunhoIaTexto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s.rascunhoIa), botoesIa, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s.compor), s.rascunhoIa, FALSE, FALSE, 0);

  s.sugestoesRolagem = gtk_scrolled_window_new(nullptr, nullptr);
  nomear(s.sugestoesRolagem, "mensagens-sugestoes", t("Sugerir resposta"));
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(s.sugestoesRolagem), GTK_POLICY_NEVER, GTK_POLICY_ALWAYS);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(s.sugestoesRolagem), TRUE);
  s.sugestoesCaixa = gtk_flow_box_new();
  gtk_widget_set_valign(s.sugestoesCaixa, GTK_ALIGN_START);
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(s.sugestoesCaixa), GTK_SELECTION_NONE);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(s.sugestoesCaixa), 6);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(s.sugestoesCaixa), 6);
  gtk_container_add(GTK_CONTAINER(s.sugestoesRolagem), s.sugestoesCaixa);
  gtk_box_pack_start(GTK_BOX(s.compor), s.sugestoesRolagem, FALSE, FALSE, 0);

  // The bar: leading buttons, the field or the recording row, the send button.
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(barra, "mensagens-barra");
  s.cancelarNota = gtk::botaoDeIcone("window-close-symbolic", "mensagens-cancelar-nota", t("Cancelar nota"));
  gtk::aoClicar(s.cancelarNota, [fraco] {
    auto p = fraco.lock();
    if (!p) return;
    p->ctx->modoNota = false;
    atualizar(*p);
    if (p->ctx->refazer) p->ctx->refazer();
  });
  s.mencionar = gtk::botaoDeIcone("avatar-default-symbolic", "mensagens-mencionar", t("Mencionar pessoa"));
  gtk::aoClicar(s.mencionar, [fraco] {
    if (auto p = fraco.lock()) base::disparar(mencionar(p), "mencionar alguém na nota");
  });
  s.sugerir = gtk_button_new();
  nomear(s.sugerir, "mensagens-sugerir", t("Sugerir resposta"));
  gtk_widget_set_tooltip_text(s.sugerir, t("Sugerir resposta"));
  GtkWidget* dentroSugerir = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(dentroSugerir), gtk_image_new_from_icon_name("starred-symbolic", GTK_ICON_SIZE_BUTTON),
                     FALSE, FALSE, 0);
  s.sugerirGiro = gtk_spinner_new();
  gtk_box_pack_start(GTK_BOX(dentroSugerir), s.sugerirGiro, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(s.sugerir), dentroSugerir);
  gtk::aoClicar(s.sugerir, [fraco] {
    if (auto p = fraco.lock()) base::disparar(sugerir(p), "sugerir respostas em Mensagens");
  });
  s.anexar = gtk::botaoDeIcone("mail-attachment-symbolic", "mensagens-anexar", t("Anexar"));
  gtk::aoClicar(s.anexar, [fraco] {
    if (auto p = fraco.lock()) base::disparar(anexar(p), "anexar em Mensagens");
  });
  for (GtkWidget* b : {s.cancelarNota, s.mencionar, s.sugerir, s.anexar}) {
    gtk_widget_set_valign(b, GTK_ALIGN_END);
    gtk_box_pack_start(GTK_BOX(barra), b, FALSE, FALSE, 0);
  }

  s.campoArea = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(s.campoArea, "mensagens-campo-area");
  s.emoji = gtk::botaoDeIcone("face-smile-symbolic", "mensagens-emoji", t("Emoji"));
  gtk_widget_set_valign(s.emoji, GTK_ALIGN_END);
  gtk::aoClicar(s.emoji, [fraco] {
    if (auto p = fraco.lock()) base::disparar(escolherEmoji(p), "escolher um emoji");
  });
  gtk_box_pack_start(GTK_BOX(s.campoArea), s.emoji, FALSE, FALSE, 0);
  GtkWidget* sobre = gtk_overlay_new();
  s.campoRolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(s.campoRolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(s.campoRolagem), TRUE);
  // One line to six, growing with the text.
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(s.campoRolagem), 22);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(s.campoRolagem), 6 * 20 + 8);
  s.campo = gtk_text_view_new();
  nomear(s.campo, "mensagens-campo", t("Mensagem"));
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(s.campo), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_input_hints(GTK_TEXT_VIEW(s.campo), GTK_INPUT_HINT_UPPERCASE_SENTENCES);
  gtk_text_view_set_top_margin(GTK_TEXT_VIEW(s.campo), 4);
  gtk_text_view_set_bottom_margin(GTK_TEXT_VIEW(s.campo), 4);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(s.campo), 6);
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(s.campo), FALSE);
  gtk_container_add(GTK_CONTAINER(s.campoRolagem), s.campo);
  gtk_container_add(GTK_CONTAINER(sobre), s.campoRolagem);
  s.dica = gtk_label_new(t("Mensagem"));
  gtk_widget_set_name(s.dica, "mensagens-campo-dica");
  gtk_widget_set_halign(s.dica, GTK_ALIGN_START);
  gtk_widget_set_valign(s.dica, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_start(s.dica, 8);
  estilizar(s.dica, "label { color: alpha(@theme_fg_color, 0.5); }");
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), s.dica);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(sobre), s.dica, TRUE);
  gtk_box_pack_start(GTK_BOX(s.campoArea), sobre, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(barra), s.campoArea, TRUE, TRUE, 0);

  s.gravando = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  nomear(s.gravando, "mensagens-gravando", t("Gravando"));
  GtkWidget* ponto = gtk_label_new("●");
  gtk_style_context_add_class(gtk_widget_get_style_context(ponto), "mensagens-ponto-gravando");
  s.gravandoTempo = gtk_label_new("");
  gtk_widget_set_name(s.gravandoTempo, "mensagens-gravando-tempo");
  gtk_label_set_xalign(GTK_LABEL(s.gravandoTempo), 0);
  GtkWidget* cancelar = gtk_button_new_with_label(t("Cancelar"));
  nomear(cancelar, "mensagens-gravando-cancelar", t("Cancelar"));
  gtk_button_set_relief(GTK_BUTTON(cancelar), GTK_RELIEF_NONE);
  gtk::aoClicar(cancelar, [fraco] {
    if (auto p = fraco.lock()) base::disparar(pararGravacao(p, false), "cancelar o áudio de Mensagens");
  });
  gtk_box_pack_start(GTK_BOX(s.gravando), ponto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s.gravando), s.gravandoTempo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(s.gravando), cancelar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), s.gravando, TRUE, TRUE, 0);

  s.botaoEnviar = gtk_button_new();
  s.iconeEnviar = gtk_image_new_from_icon_name("mail-send-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_container_add(GTK_CONTAINER(s.botaoEnviar), s.iconeEnviar);
  gtk_style_context_add_class(gtk_widget_get_style_context(s.botaoEnviar), "suggested-action");
  gtk_style_context_add_class(gtk_widget_get_style_context(s.botaoEnviar), "circular");
  gtk_widget_set_valign(s.botaoEnviar, GTK_ALIGN_END);
  nomear(s.botaoEnviar, "mensagens-enviar", t("Enviar"));
  gtk::aoClicar(s.botaoEnviar, [fraco] {
    auto p = fraco.lock();
    if (!p) return;
    if (std::string(gtk_widget_get_name(p->botaoEnviar)) == "mensagens-microfone")
      alternarGravacao(p);
    else
      enviar(p);
  });
  gtk_box_pack_start(GTK_BOX(barra), s.botaoEnviar, FALSE, FALSE, 0);

  // Files pasted or dropped on the area join the pending ones.
  CamposDaEntradaDesktop campos;
  campos.foco = s.campo;
  campos.child = barra;
  campos.prepararAnexos = [fraco](std::vector<ArquivoDeEntrada> arquivos) {
    return prepararDoFraco(fraco, std::move(arquivos));
  };
  campos.habilitado = [fraco] {
    auto p = fraco.lock();
    return p && !p->enviando && !gravandoAgora(*p);
  };
  campos.aoColarTexto = [fraco] {
    if (auto p = fraco.lock()) digitou(p);
  };
  campos.identidade = [fraco] {
    auto p = fraco.lock();
    if (!p || !p->ctx->sessaoAtual()) return std::string();
    return p->ctx->controle->alvo().contaZerezi + "|" + p->ctx->caixaId + "|" + p->ctx->conversaId;
  };
  GtkWidget* entrada = EntradaDesktop(std::move(campos));
  gtk_box_pack_end(GTK_BOX(s.compor), entrada, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s.raiz), s.compor, FALSE, FALSE, 0);
  // Shown now; from here on only atualizar decides what of this shows.
  gtk_widget_show_all(s.raiz);
  for (GtkWidget* w : {s.soVer, s.fechada, s.compor, s.anexos, s.faixaNota, s.citando, s.rascunhoIa,
                       s.sugestoesRolagem, s.cancelarNota, s.mencionar, s.sugerir, s.sugerirGiro, s.anexar,
                       s.campoArea, s.dica, s.gravando, s.enviarModelo, s.fechadaNota, s.fechadaBotoes}) {
    gtk_widget_set_no_show_all(w, TRUE);
    gtk_widget_hide(w);
  }

  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(s.campo));
  auto* dono = new std::weak_ptr<Estado>(e);
  s.aoMudar = g_signal_connect_data(
      buffer, "changed", G_CALLBACK(+[](GtkTextBuffer*, gpointer d) {
        if (auto p = static_cast<std::weak_ptr<Estado>*>(d)->lock()) {
          gtk_widget_set_visible(p->dica, textoDoCampo(*p).empty());
          digitou(p);
        }
      }),
      dono, +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Estado>*>(d); }, GConnectFlags(0));
  auto* dono2 = new std::weak_ptr<Estado>(e);
  g_signal_connect_data(
      s.campo, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* ev, gpointer d) -> gboolean {
        if (ev->keyval != GDK_KEY_Return && ev->keyval != GDK_KEY_KP_Enter && ev->keyval != GDK_KEY_ISO_Enter)
          return FALSE;
        const guint mods = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_META_MASK | GDK_SUPER_MASK;
        if (ev->state & mods) return FALSE;
        if (auto p = static_cast<std::weak_ptr<Estado>*>(d)->lock()) enviar(p);
        return TRUE;
      }),
      dono2, +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Estado>*>(d); }, GConnectFlags(0));
}

void encerrar(const P& e) {
  if (e->encerrado) return;
  e->encerrado = true;
  if (e->ouvinte && *e->ctx->viva && e->ctx->controle) e->ctx->controle->removerOuvinte(std::exchange(e->ouvinte, 0));
  cancelarTimerRascunho(*e);
  if (e->ctx->sessaoAtual()) {
    const std::string chave = chaveDoRascunho(*e->ctx);
    RascunhoPendente pendente{textoDoCampo(*e), e->rascunhoSalvo};
    auto s = iniciarSalvamento(e, AoFechar::sim);
    // The view is gone by the time the save ends; the context keeps a
    // controller the view made.
    auto registrar = [](std::shared_ptr<Salvamento> s, Ctx ctx, std::string chave,
                        RascunhoPendente pendente) -> base::Tarefa<void> {
      co_await s->feito.esperar();
      if (!s->erro) co_return;
      rascunhosPendentes()[chave] = std::move(pendente);
      if (!ctx->controleProprio && !*ctx->viva) co_return;
      auto pedido = ctx->controle->registrarFalhaRascunho();
      co_await std::move(pedido);
    };
    base::disparar(registrar(s, e->ctx, chave, std::move(pendente)), "registrar a falha do rascunho");
  }
  abandonarGravacao(*e);
}

} // namespace compositor_da_conversa_detalhe

GtkWidget* CompositorDaConversa(std::shared_ptr<ContextoConversaMensagens> contexto) {
  using namespace compositor_da_conversa_detalhe;
  auto e = std::make_shared<Estado>();
  e->ctx = std::move(contexto);
  montar(e);
  GtkWidget* raiz = e->raiz;
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-compositor", new P(e), [](gpointer d) {
    auto* p = static_cast<P*>(d);
    encerrar(*p);
    *(*p)->viva = false;
    delete p;
  });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     if (P* p = donoDe(w)) {
                       encerrar(*p);
                       *(*p)->viva = false;
                     }
                   }),
                   nullptr);
  if (e->ctx->controle) {
    std::weak_ptr<Estado> fraco = e;
    e->ouvinte = e->ctx->controle->adicionarOuvinte([fraco] {
      auto p = fraco.lock();
      if (!p || !*p->viva || p->encerrado) return;
      if (!p->ctx->sessaoAtual()) {
        mudouSessao(*p);
        return;
      }
      atualizar(*p);
    });
  }
  gtk_widget_show(raiz);
  retomarRascunhoPendente(e);
  adotarRascunho(*e);
  atualizar(*e);
  return raiz;
}

void atualizarCompositor(GtkWidget* compositor) {
  using namespace compositor_da_conversa_detalhe;
  P* p = compositor ? donoDe(compositor) : nullptr;
  if (!p || (*p)->encerrado || !*(*p)->viva) return;
  Estado& e = **p;
  if (!leituraAtual(e)) return;
  retomarRascunhoPendente(*p);
  adotarRascunho(e);
  atualizar(e);
}

GtkWidget* campoDoCompositor(GtkWidget* compositor) {
  using namespace compositor_da_conversa_detalhe;
  P* p = compositor ? donoDe(compositor) : nullptr;
  return p ? (*p)->campo : nullptr;
}

void mencoesPeloPainel(GtkWidget* compositor) {
  using namespace compositor_da_conversa_detalhe;
  P* p = compositor ? donoDe(compositor) : nullptr;
  if (!p) return;
  (*p)->mencoesNoPainel = true;
  gtk_widget_set_visible((*p)->mencionar, false);
}

void registrarMencaoNoCompositor(GtkWidget* compositor, const std::string& id, const std::string& mencao) {
  using namespace compositor_da_conversa_detalhe;
  P* p = compositor ? donoDe(compositor) : nullptr;
  if (!p || (*p)->encerrado) return;
  for (auto& [quem, texto] : (*p)->mencoes)
    if (quem == id) {
      texto = mencao;
      return;
    }
  (*p)->mencoes.emplace_back(id, mencao);
}

void limparMencoesDoCompositor(GtkWidget* compositor) {
  using namespace compositor_da_conversa_detalhe;
  P* p = compositor ? donoDe(compositor) : nullptr;
  if (p) (*p)->mencoes.clear();
}

void focarCompositor(GtkWidget* compositor) {
  using namespace compositor_da_conversa_detalhe;
  P* p = compositor ? donoDe(compositor) : nullptr;
  if (!p || (*p)->encerrado || !*(*p)->viva) return;
  if (gtk_widget_get_visible((*p)->campoArea)) gtk_widget_grab_focus((*p)->campo);
}

void encerrarCompositor(GtkWidget* compositor) {
  using namespace compositor_da_conversa_detalhe;
  if (P* p = compositor ? donoDe(compositor) : nullptr) encerrar(*p);
}

} // namespace zerezi
