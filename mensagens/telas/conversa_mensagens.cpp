#include "mensagens/telas/conversa_mensagens.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "app/desktop/abrir_janela_flutuante.hpp"
#include "app/estado/nucleo/processo.hpp"
#include "base/texto.hpp"
#include "mensagens/controle/controle_conversa_local.hpp"
#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace vista_da_conversa_detalhe {

constexpr int kPagina = 60;

struct Vista {
  std::shared_ptr<bool> viva = std::make_shared<bool>(true);
  ControleConversaMensagens* controle = nullptr;
  // The controller this view made; running work keeps it alive past the view.
  std::shared_ptr<ControleConversaLocal> proprio;
  std::string conta;    // the account the view was opened for
  std::string conversa; // and its conversation
  std::optional<std::string> acaoInicial;
  bool embutida = false;
  std::int64_t revisao = -1;
  std::uint64_t geracao = 0; // of the reads; a newer one wins
  bool enviando = false;
  std::uint64_t ouvinte = 0;

  GtkWidget* raiz = nullptr;
  GtkWidget* conteudo = nullptr;
  GtkWidget* nome = nullptr;
  GtkWidget* novaJanela = nullptr;
  GtkWidget* rolagem = nullptr;
  GtkWidget* fio = nullptr;
  GtkWidget* campo = nullptr;
  GtkWidget* enviar = nullptr;
  GtkWidget* erro = nullptr;
  GtkWidget* encerrada = nullptr;

  // The controller may act and still serves the conversation this view shows.
  bool sessaoAtual() const {
    if (!*viva || !controle || !controle->atual()) return false;
    const auto& alvo = controle->alvo();
    return alvo.caixaId == conta && alvo.conversaId == conversa && !alvo.contaZerezi.empty();
  }
};

void nomear(GtkWidget* w, const std::string& nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome.c_str());
  if (!acessivel.empty()) atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

std::string hora(std::int64_t ts) {
  if (ts <= 0) return {};
  GDateTime* d = g_date_time_new_from_unix_local(ts);
  if (!d) return {};
  gchar* s = g_date_time_format(d, "%d/%m %H:%M");
  std::string r = s ? s : "";
  g_free(s);
  g_date_time_unref(d);
  return r;
}

void mostrarErro(Vista& v, const std::string& texto) {
  gtk_label_set_text(GTK_LABEL(v.erro), texto.c_str());
  gtk_widget_set_visible(v.erro, !texto.empty());
}

// The session ended or the controller moved away: nothing of the
// conversation stays on screen.
void encerrar(Vista& v) {
  if (gtk_widget_get_visible(v.encerrada)) return;
  gtk_widget_hide(v.conteudo);
  gtk_widget_show(v.encerrada);
}

GtkWidget* balao(const MensagemMsg& m) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  const std::string nome = "mensagens-balao-" + m.id;
  const bool deles = !m.minha && !m.interna;
  gtk_widget_set_halign(linha, deles ? GTK_ALIGN_START : GTK_ALIGN_END);
  gtk_widget_set_margin_start(linha, deles ? 12 : 60);
  gtk_widget_set_margin_end(linha, deles ? 60 : 12);
  GtkStyleContext* s = gtk_widget_get_style_context(linha);
  gtk_style_context_add_class(s, "balao");
  gtk_style_context_add_class(s, m.interna ? "balao-nota" : (deles ? "balao-cliente" : "balao-meu"));
  estilizar(linha, "box.balao { border-radius: 12px; padding: 6px 10px; }"
                   " box.balao-cliente { background-color: alpha(@theme_fg_color, 0.07); }"
                   " box.balao-meu { background-color: alpha(#16A34A, 0.16); }"
                   " box.balao-nota { background-color: alpha(#EAB308, 0.22); border: 1px dashed alpha(#A16207, 0.6); }");
  if (m.interna) {
    GtkWidget* marca = gtk_label_new(t("Nota interna"));
    gtk_widget_set_name(marca, "mensagens-balao-nota");
    gtk_label_set_xalign(GTK_LABEL(marca), 0);
    estilizar(marca, "label { font-size: 10.5px; font-weight: 700; color: #A16207; }");
    gtk_box_pack_start(GTK_BOX(linha), marca, FALSE, FALSE, 0);
  }
  const std::string corpo = m.ocultada ? std::string() : (m.texto.empty() ? m.previa() : m.texto);
  GtkWidget* texto = gtk_label_new(corpo.c_str());
  gtk_widget_set_name(texto, "mensagens-balao-texto");
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(texto), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 60);
  gtk_box_pack_start(GTK_BOX(linha), texto, FALSE, FALSE, 0);
  std::string rodape = hora(m.ts);
  if (!m.porNome.empty() && !deles) rodape = m.porNome + " · " + rodape;
  GtkWidget* quando = gtk_label_new(rodape.c_str());
  gtk_widget_set_name(quando, "mensagens-balao-hora");
  gtk_label_set_xalign(GTK_LABEL(quando), deles ? 0 : 1);
  estilizar(quando, "label { font-size: 10px; color: alpha(@theme_fg_color, 0.6); }");
  gtk_box_pack_start(GTK_BOX(linha), quando, FALSE, FALSE, 0);
  nomear(linha, nome, corpo);
  return linha;
}

void aplicar(Vista& v, const LeituraConversaMensagens& l) {
  v.revisao = static_cast<std::int64_t>(l.revisao);
  const std::string titulo = l.conversa ? l.conversa->nome() : v.conversa;
  gtk_label_set_text(GTK_LABEL(v.nome), titulo.c_str());
  atk_object_set_name(gtk_widget_get_accessible(v.nome), titulo.c_str());
  gtk::esvaziar(v.fio);
  for (const auto& m : l.mensagens) gtk_box_pack_start(GTK_BOX(v.fio), balao(m), FALSE, FALSE, 0);
  gtk_widget_show_all(v.fio);
  // The newest message in view once the thread has its new height.
  GtkAdjustment* a = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(v.rolagem));
  g_idle_add_full(
      G_PRIORITY_LOW,
      +[](gpointer d) -> gboolean {
        auto* adj = GTK_ADJUSTMENT(d);
        gtk_adjustment_set_value(adj, gtk_adjustment_get_upper(adj) - gtk_adjustment_get_page_size(adj));
        return G_SOURCE_REMOVE;
      },
      g_object_ref(a), g_object_unref);
}

base::Tarefa<void> recarregar(Vista* v, std::shared_ptr<bool> viva, bool primeira) {
  if (!*viva || !v->sessaoAtual()) co_return;
  const std::uint64_t geracao = ++v->geracao;
  ControleConversaMensagens* controle = v->controle;
  const auto guarda = v->proprio;
  std::optional<LeituraConversaMensagens> leitura;
  try {
    auto t = controle->ler(kPagina);
    leitura = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (*viva && v->sessaoAtual() && geracao == v->geracao) mostrarErro(*v, textoDoErroDeMensagens(std::current_exception()));
    co_return;
  }
  if (!*viva) co_return;
  if (!v->sessaoAtual()) {
    encerrar(*v);
    co_return;
  }
  if (geracao != v->geracao) co_return;
  if (!leitura) {
    mostrarErro(*v, t("Não foi possível abrir as mensagens."));
    co_return;
  }
  aplicar(*v, *leitura);
  if (!primeira) co_return;
  try {
    auto abertura = controle->abrir();
    co_await std::move(abertura);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // Read marks are best effort: the thread is on screen either way.
  }
  if (!*viva || !v->sessaoAtual()) co_return;
  if (v->acaoInicial == "responder") gtk_widget_grab_focus(v->campo);
}

base::Tarefa<void> enviar(Vista* v, std::shared_ptr<bool> viva) {
  if (!*viva || v->enviando || !v->sessaoAtual()) co_return;
  const std::string texto = base::aparar(gtk::textoDoCampo(v->campo));
  if (texto.empty()) co_return;
  v->enviando = true;
  gtk_widget_set_sensitive(v->enviar, FALSE);
  mostrarErro(*v, "");
  ControleConversaMensagens* controle = v->controle;
  const auto guarda = v->proprio;
  std::string falha;
  try {
    auto t = controle->enviarTexto(texto, "", "");
    co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falha = textoDoErroDeMensagens(std::current_exception());
  }
  if (!*viva) co_return;
  v->enviando = false;
  gtk_widget_set_sensitive(v->enviar, TRUE);
  if (!v->sessaoAtual()) {
    encerrar(*v);
    co_return;
  }
  if (!falha.empty()) {
    // The text stays for the person to decide: a send that may have gone is never repeated here.
    mostrarErro(*v, falha);
    co_return;
  }
  if (base::aparar(gtk::textoDoCampo(v->campo)) == texto) gtk_entry_set_text(GTK_ENTRY(v->campo), "");
  controle->digitando(false);
  auto t = recarregar(v, viva, false);
  co_await std::move(t);
}

std::optional<std::string> avisoDaJanela(ResultadoJanelaFlutuante r) {
  switch (r) {
    case ResultadoJanelaFlutuante::abriu: return std::nullopt;
    case ResultadoJanelaFlutuante::jaAberta: return t("Esta conversa já está aberta em outra janela.");
    case ResultadoJanelaFlutuante::limite: return t("Você pode manter até 2 conversas em janelas flutuantes.");
    default: return t("Não consegui abrir esta conversa em outra janela.");
  }
}

base::Tarefa<void> abrirEmJanela(Vista* v, std::shared_ptr<bool> viva) {
  auto& abridor = abridorDeJanelaDeMensagens();
  if (!abridor || !*viva || !v->sessaoAtual()) co_return;
  gtk_widget_set_sensitive(v->novaJanela, FALSE);
  ResultadoJanelaFlutuante r = ResultadoJanelaFlutuante::falhou;
  try {
    auto t = abridor(v->raiz, v->conta, v->conversa);
    r = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    r = ResultadoJanelaFlutuante::falhou;
  }
  if (!*viva) co_return;
  gtk_widget_set_sensitive(v->novaJanela, TRUE);
  if (!v->sessaoAtual()) co_return;
  mostrarErro(*v, avisoDaJanela(r).value_or(""));
}

void mudou(Vista& v) {
  if (!*v.viva) return;
  if (!v.sessaoAtual()) {
    encerrar(v);
    return;
  }
  if (static_cast<std::int64_t>(v.controle->revisao()) != v.revisao)
    base::disparar(recarregar(&v, v.viva, false), "reler a conversa de Mensagens");
}

void terminar(Vista& v) {
  if (!*v.viva) return;
  *v.viva = false;
  if (v.controle && v.ouvinte) v.controle->removerOuvinte(std::exchange(v.ouvinte, 0));
  if (v.controle) {
    v.controle->pararDigitacao();
    const auto& alvo = v.controle->alvo();
    if (v.controle->atual() && alvo.caixaId == v.conta && alvo.conversaId == v.conversa) {
      v.controle->fechar();
      v.controle->digitando(false);
    }
  }
  if (v.proprio) v.proprio->dispose();
}

void montar(Vista& v) {
  v.raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  nomear(v.raiz, "mensagens-conversa-view", t("Conversa"));
  v.conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(v.raiz), v.conteudo, TRUE, TRUE, 0);

  GtkWidget* cabecalho = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(cabecalho, "mensagens-cabecalho");
  gtk_widget_set_margin_start(cabecalho, 14);
  gtk_widget_set_margin_end(cabecalho, 10);
  gtk_widget_set_margin_top(cabecalho, 8);
  gtk_widget_set_margin_bottom(cabecalho, 8);
  v.nome = gtk_label_new(v.conversa.c_str());
  gtk_widget_set_name(v.nome, "mensagens-cabecalho-nome");
  gtk_label_set_xalign(GTK_LABEL(v.nome), 0);
  gtk_label_set_ellipsize(GTK_LABEL(v.nome), PANGO_ELLIPSIZE_END);
  estilizar(v.nome, "label { font-size: 15px; font-weight: 700; }");
  gtk_box_pack_start(GTK_BOX(cabecalho), v.nome, TRUE, TRUE, 0);
  // A messages window does not open another one.
  if (!processo::janelaSecundaria() && abridorDeJanelaDeMensagens()) {
    v.novaJanela = gtk::botaoDeIcone("window-new-symbolic", "mensagens-nova-janela", t("Abrir em nova janela"));
    Vista* p = &v;
    gtk::aoClicar(v.novaJanela, [p] { base::disparar(abrirEmJanela(p, p->viva), "abrir a conversa em outra janela"); });
    gtk_box_pack_end(GTK_BOX(cabecalho), v.novaJanela, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(v.conteudo), cabecalho, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(v.conteudo), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

  v.rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  nomear(v.rolagem, "mensagens-fio", t("Mensagens"));
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(v.rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  v.fio = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_margin_top(v.fio, 10);
  gtk_widget_set_margin_bottom(v.fio, 10);
  gtk_container_add(GTK_CONTAINER(v.rolagem), v.fio);
  gtk_box_pack_start(GTK_BOX(v.conteudo), v.rolagem, TRUE, TRUE, 0);

  v.erro = gtk_label_new("");
  gtk_widget_set_name(v.erro, "mensagens-erro");
  gtk_label_set_line_wrap(GTK_LABEL(v.erro), TRUE);
  gtk_label_set_xalign(GTK_LABEL(v.erro), 0);
  gtk_widget_set_margin_start(v.erro, 14);
  gtk_widget_set_margin_end(v.erro, 14);
  estilizar(v.erro, "label { color: #DC2626; }");
  gtk_widget_set_no_show_all(v.erro, TRUE);
  gtk_box_pack_start(GTK_BOX(v.conteudo), v.erro, FALSE, FALSE, 0);

  GtkWidget* compositor = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(compositor, "mensagens-compositor");
  gtk_widget_set_margin_start(compositor, 12);
  gtk_widget_set_margin_end(compositor, 12);
  gtk_widget_set_margin_top(compositor, 6);
  gtk_widget_set_margin_bottom(compositor, 10);
  v.campo = gtk_entry_new();
  nomear(v.campo, "mensagens-campo", t("Mensagem"));
  gtk_entry_set_placeholder_text(GTK_ENTRY(v.campo), t("Mensagem"));
  gtk_entry_set_input_hints(GTK_ENTRY(v.campo), GTK_INPUT_HINT_UPPERCASE_SENTENCES);
  gtk_box_pack_start(GTK_BOX(compositor), v.campo, TRUE, TRUE, 0);
  v.enviar = gtk_button_new_with_label(t("Enviar"));
  nomear(v.enviar, "mensagens-enviar", t("Enviar"));
  gtk_widget_set_tooltip_text(v.enviar, t("Enviar"));
  gtk_style_context_add_class(gtk_widget_get_style_context(v.enviar), "suggested-action");
  gtk_box_pack_start(GTK_BOX(compositor), v.enviar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(v.conteudo), compositor, FALSE, FALSE, 0);

  Vista* p = &v;
  gtk::aoClicar(v.enviar, [p] { base::disparar(enviar(p, p->viva), "enviar a resposta de Mensagens"); });
  g_signal_connect(v.campo, "activate", G_CALLBACK(+[](GtkEntry*, gpointer d) {
                     auto* vista = static_cast<Vista*>(d);
                     base::disparar(enviar(vista, vista->viva), "enviar a resposta de Mensagens");
                   }),
                   p);
  g_signal_connect(v.campo, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer d) {
                     auto* vista = static_cast<Vista*>(d);
                     if (!vista->sessaoAtual()) return;
                     const bool algo = gtk_entry_get_text_length(GTK_ENTRY(e)) > 0;
                     vista->controle->digitando(algo);
                   }),
                   p);

  v.encerrada = gtk_label_new(t("Entre na sua conta Zerezi para usar Mensagens."));
  gtk_widget_set_name(v.encerrada, "mensagens-sessao-encerrada");
  gtk_label_set_line_wrap(GTK_LABEL(v.encerrada), TRUE);
  gtk_widget_set_margin_start(v.encerrada, 16);
  gtk_widget_set_margin_end(v.encerrada, 16);
  gtk_widget_set_margin_top(v.encerrada, 16);
  gtk_widget_set_margin_bottom(v.encerrada, 16);
  gtk_widget_set_no_show_all(v.encerrada, TRUE);
  gtk_box_pack_start(GTK_BOX(v.raiz), v.encerrada, TRUE, TRUE, 0);
}

} // namespace vista_da_conversa_detalhe

AbridorDeJanelaDeMensagens& abridorDeJanelaDeMensagens() {
  static auto* a = new AbridorDeJanelaDeMensagens();
  return *a;
}

GtkWidget* ConversaMensagensView(const std::string& caixaId, const std::string& conversaId,
                                 OpcoesDaConversaView opcoes) {
  using namespace vista_da_conversa_detalhe;
  auto v = std::make_unique<Vista>();
  v->conta = caixaId;
  v->conversa = conversaId;
  v->acaoInicial = std::move(opcoes.acaoInicial);
  v->embutida = opcoes.embutida;
  v->controle = opcoes.controle;
  if (!v->controle) {
    OpcoesControleLocal o;
    o.fonteDaConta = opcoes.fonteDaConta;
    v->proprio = std::make_shared<ControleConversaLocal>(ControleConversaLocal::AcaoNotificacoes{}, caixaId,
                                                         conversaId, o);
    v->controle = v->proprio.get();
  }
  const auto& alvo = v->controle->alvo();
  if (alvo.caixaId != caixaId || alvo.conversaId != conversaId || alvo.contaZerezi.empty()) {
    if (v->proprio) v->proprio->dispose();
    throw ErroDeArgumentoConversa("controle_de_outra_conversa");
  }
  montar(*v);
  Vista* p = v.get();
  v->ouvinte = v->controle->adicionarOuvinte([p] { mudou(*p); });
  g_signal_connect(v->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { terminar(*static_cast<Vista*>(d)); }),
                   p);
  GtkWidget* raiz = p->raiz; // before the release below: argument order is unspecified
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-vista-da-conversa", v.release(), [](gpointer d) {
    auto* vista = static_cast<Vista*>(d);
    terminar(*vista);
    delete vista;
  });
  gtk_widget_show_all(p->raiz);
  base::disparar(recarregar(p, p->viva, true), "ler a conversa de Mensagens");
  return p->raiz;
}

} // namespace zerezi
