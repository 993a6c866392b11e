#include "mensagens/telas/cabecalho_da_conversa.hpp"

#include <gtk/gtk.h>

#include <ctime>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/desktop/abrir_janela_flutuante.hpp"
#include "app/estado/nucleo/processo.hpp"
#include "app/janela/navegador.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/canais/perfil_visitante_painel.hpp"
#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/estado/envio_do_site.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/telas/barra_acoes_conversa.hpp"
#include "mensagens/telas/contexto_conversa_mensagens.hpp"
#include "mensagens/telas/conversa_mensagens.hpp"
#include "mensagens/telas/conversa_mensagens_acoes.hpp"
#include "mensagens/telas/conversa_mensagens_regras.hpp"
#include "mensagens/telas/partes_da_conversa.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/pecas/avatar.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace cabecalho_da_conversa_detalhe {

using Contexto = std::shared_ptr<ContextoConversaMensagens>;

bool respondeComPapel(const std::string& papel) {
  return papel == "dono" || papel == "administrar" || papel == "responder";
}

void nomear(GtkWidget* w, const char* nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome);
  if (!acessivel.empty()) atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

std::int64_t agora() { return static_cast<std::int64_t>(std::time(nullptr)); }

using partes_da_conversa::seguirControle;
using partes_da_conversa::vidaDe;

std::optional<std::string> avisoDaJanela(ResultadoJanelaFlutuante r) {
  switch (r) {
    case ResultadoJanelaFlutuante::abriu: return std::nullopt;
    case ResultadoJanelaFlutuante::jaAberta: return t("Esta conversa já está aberta em outra janela.");
    case ResultadoJanelaFlutuante::limite: return t("Você pode manter até 2 conversas em janelas flutuantes.");
    default: return t("Não consegui abrir esta conversa em outra janela.");
  }
}

base::Tarefa<void> abrirEmJanela(Contexto c, GtkWidget* botao) {
  const auto guarda = c->controleProprio; // alive until this work ends
  auto& abridor = abridorDeJanelaDeMensagens();
  if (!abridor || !c->sessaoAtual()) co_return;
  gtk_widget_set_sensitive(botao, FALSE);
  g_object_ref(botao);
  ResultadoJanelaFlutuante r = ResultadoJanelaFlutuante::falhou;
  try {
    auto t = abridor(c->tela, c->caixaId, c->conversaId);
    r = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    g_object_unref(botao);
    throw;
  } catch (...) {
    r = ResultadoJanelaFlutuante::falhou;
  }
  gtk_widget_set_sensitive(botao, TRUE);
  g_object_unref(botao);
  if (!*c->viva || !c->sessaoAtual()) co_return;
  if (auto aviso = avisoDaJanela(r)) c->avisar(*aviso);
}

std::string juntar(const std::vector<std::string>& partes, const char* entre) {
  std::string r;
  for (const auto& p : partes) {
    if (!r.empty()) r += entre;
    r += p;
  }
  return r;
}

// The visitor's identity as the website reported it, while the view holds custody.
base::Tarefa<void> mostrarVisitante(Contexto c) {
  if (!c->controle || !c->conversa || !c->conversa->perfilVisitante || !c->sessaoAtual()) co_return;
  // A controller the view was handed (a messages window's) outlives the view.
  std::shared_ptr<ControleConversaMensagens> controle =
      c->controleProprio ? c->controleProprio : std::shared_ptr<ControleConversaMensagens>(std::shared_ptr<void>(), c->controle);
  auto painel = perfil_visitante_painel::abrirPerfilVisitanteComCustodia(*c->conversa->perfilVisitante, std::move(controle),
                                                                         [c] { return c->sessaoAtual(); });
  co_await std::move(painel);
}

struct Cabecalho {
  Contexto c;
  OpcoesDoCabecalho opcoes;
  GtkWidget* raiz = nullptr;
  GtkWidget* avatar = nullptr; // the slot
  GtkWidget* titulo = nullptr;
  GtkWidget* linha = nullptr;
  GtkWidget* notificacoes = nullptr;
  GtkWidget* visitante = nullptr;
  GtkWidget* novaJanela = nullptr;
  GtkWidget* menu = nullptr;
  std::shared_ptr<bool> vivo; // false once the header is destroyed
  std::string avatarDe; // what the avatar shows, to redraw it only on change
  bool estreita = false;

  // What the menu is built from: the header's last state.
  std::string papel = "ver";
  bool compartilhada = false;
  bool siteChatwoot = false;
  std::string modoEfetivo = "desligado";
};

void atualizar(Cabecalho& h) {
  const Contexto& c = h.c;
  const std::optional<ContaMensageiro> conta = c->conta();
  const auto mensageiro = c->mensageiro();
  const std::string nomeDoMensageiro = mensageiro ? mensageiro->nome() : c->caixaId;
  const ConversaMsg* conversa = c->conversa ? &*c->conversa : nullptr;
  const EstadoOperacionalConversa op = c->controle && c->sessaoAtual() ? c->controle->operacional()
                                                                         : EstadoOperacionalConversa{};
  h.papel = conta ? conta->papel() : "ver";
  h.compartilhada = conta && conta->compartilhada();
  h.siteChatwoot = c->siteChatwoot();
  h.modoEfetivo = op.modoEfetivo.modo;

  const std::string titulo = conversa ? conversa->nomeComOrigem(conta ? &*conta : nullptr) : nomeDoMensageiro;
  gtk::definirTexto(h.titulo, titulo);
  atk_object_set_name(gtk_widget_get_accessible(h.titulo), titulo.c_str());

  std::optional<std::string> origem;
  if (conta) origem = conta->origem(conversa ? conversa->origemSite : std::string());
  const nlohmann::ordered_json* quem = op.quemResponde ? &op.quemResponde->json() : nullptr;
  const std::string atividade = conversa_mensagens::atividadeAoVivo(quem, agora()).texto;
  gtk::definirTexto(h.linha, juntar(partesDaLinhaDeEstado(nomeDoMensageiro, origem, conversa, atividade, op), "  ·  "));

  const std::string avatarDe = conversa ? conversa->chave() + "|" + conversa->nome() + "|" + conversa->foto : "";
  if (avatarDe != h.avatarDe) {
    h.avatarDe = avatarDe;
    gtk::esvaziar(h.avatar);
    if (conversa) {
      GtkWidget* a = AvatarDaConversa(*conversa, 20);
      gtk_widget_set_margin_end(a, 10);
      gtk_box_pack_start(GTK_BOX(h.avatar), a, FALSE, FALSE, 0);
      gtk_widget_show_all(a);
    }
  }
  gtk_widget_set_visible(h.avatar, conversa != nullptr);
  // Before the inbox is known an own website chat is assumed.
  gtk_widget_set_visible(h.notificacoes, c->caixaId.starts_with("site:") && !h.siteChatwoot);
  gtk_widget_set_visible(h.visitante, h.siteChatwoot && conversa && conversa->perfilVisitante.has_value());
}

// A narrow window gets the taller row and a status line of two lines.
void ajustarLargura(Cabecalho& h) {
  GtkWidget* topo = gtk_widget_get_toplevel(h.raiz);
  if (!GTK_IS_WINDOW(topo)) return;
  const bool estreita = gtk_widget_get_allocated_width(topo) < 600;
  if (estreita == h.estreita) return;
  h.estreita = estreita;
  gtk_widget_set_size_request(h.raiz, -1, estreita ? 76 : 62);
  gtk_label_set_line_wrap(GTK_LABEL(h.linha), estreita);
  gtk_label_set_lines(GTK_LABEL(h.linha), estreita ? 2 : 1);
}

void despachar(Cabecalho& h, const std::string& valor) {
  const Contexto c = h.c;
  if (!*c->viva || !c->sessaoAtual()) return;
  if (valor == "resumir") {
    resumirConversa(c);
  } else if (valor == "atribuir") {
    atribuirConversa(c);
  } else if (valor == "nota") {
    c->modoNota = true;
    if (c->refazer) c->refazer();
  } else if (valor == "atendente") {
    escolherModoIa(c, h.menu);
  } else if (valor == "etiquetas") {
    if (c->editarEtiquetas)
      c->editarEtiquetas();
    else
      base::disparar(conversa_mensagens::editarEtiquetas(c), "editar as etiquetas da conversa");
  } else if (valor == "assumir") {
    assumirConversa(c);
  }
}

base::Tarefa<void> abrirMenu(Cabecalho* h, std::shared_ptr<bool> viva) {
  std::vector<ItemDoMenu<std::string>> itens;
  for (auto& i : itensDoMenuDoCabecalho(h->papel, h->compartilhada, h->siteChatwoot, h->modoEfetivo)) {
    ItemDoMenu<std::string> item{i.rotulo, "", i.valor};
    if (!i.chave.empty()) item.chave = i.chave;
    if (!i.subtitulo.empty()) item.dica = i.subtitulo;
    itens.push_back(std::move(item));
  }
  if (itens.empty()) co_return;
  std::vector<SecaoDoMenu<std::string>> secoes = {{std::nullopt, std::move(itens)}};
  auto menu = menuNoControle<std::string>(h->menu, std::move(secoes));
  auto escolha = co_await std::move(menu);
  if (!*viva || !escolha) co_return;
  despachar(*h, *escolha);
}

void montar(Cabecalho& h) {
  const Contexto& c = h.c;
  h.raiz = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  nomear(h.raiz, "mensagens-cabecalho", t("Conversa"));
  h.vivo = vidaDe(h.raiz);
  gtk_widget_set_margin_end(h.raiz, 8);
  gtk_widget_set_size_request(h.raiz, -1, 62);

  const bool temVolta = !c->embutida && (h.opcoes.voltar || (!processo::janelaSecundaria() && Navegador::raiz()));
  if (temVolta) {
    GtkWidget* voltar = gtk::botaoDeIcone("go-previous-symbolic", "mensagens-voltar", t("Voltar"));
    gtk_widget_set_valign(voltar, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_start(voltar, 4);
    auto acao = h.opcoes.voltar;
    gtk::aoClicar(voltar, [acao] {
      if (acao) {
        acao();
      } else if (Navegador* n = Navegador::raiz()) {
        n->desempilhar();
      }
    });
    gtk_box_pack_start(GTK_BOX(h.raiz), voltar, FALSE, FALSE, 0);
  } else {
    gtk_widget_set_margin_start(h.raiz, 12);
  }

  h.avatar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_valign(h.avatar, GTK_ALIGN_CENTER);
  gtk_widget_set_no_show_all(h.avatar, TRUE);
  gtk_box_pack_start(GTK_BOX(h.raiz), h.avatar, FALSE, FALSE, 0);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(coluna, GTK_ALIGN_CENTER);
  h.titulo = gtk_label_new("");
  gtk_widget_set_name(h.titulo, "mensagens-conversa-nome");
  gtk_label_set_xalign(GTK_LABEL(h.titulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(h.titulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_lines(GTK_LABEL(h.titulo), 1);
  estilizar(h.titulo, "label { font-weight: 700; font-size: 15px; }");
  h.linha = gtk_label_new("");
  gtk_widget_set_name(h.linha, "mensagens-conversa-estado");
  gtk_label_set_xalign(GTK_LABEL(h.linha), 0);
  gtk_label_set_ellipsize(GTK_LABEL(h.linha), PANGO_ELLIPSIZE_END);
  gtk_label_set_lines(GTK_LABEL(h.linha), 1);
  estilizar(h.linha, "label { font-size: 12px; color: alpha(@theme_fg_color, 0.65); }");
  gtk_box_pack_start(GTK_BOX(coluna), h.titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), h.linha, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(h.raiz), coluna, TRUE, TRUE, 0);

  Cabecalho* p = &h;
  h.notificacoes = gtk::botaoDeIcone("preferences-system-notifications-symbolic", "mensagens-notificacoes-site",
                                     t("Notificações"));
  gtk::aoClicar(h.notificacoes, [p] {
    const Contexto c = p->c;
    if (!c->controle || c->ocupada) return;
    ControleConversaMensagens* controle = c->controle;
    auto acao = [controle] { return controle->configurarNotificacoesSite(); };
    if (c->executarAcaoSite)
      c->executarAcaoSite(acao);
    else
      base::disparar(conversa_mensagens::executarAcaoSite(c, acao), "abrir as notificações do chat do site");
  });
  h.visitante = gtk::botaoDeIcone("contact-new-symbolic", "mensagens-perfil-visitante",
                                  textoEnvioSite("Dados do visitante").c_str());
  gtk::aoClicar(h.visitante, [p] { base::disparar(mostrarVisitante(p->c), "mostrar os dados do visitante"); });
  for (GtkWidget* b : {h.notificacoes, h.visitante}) {
    gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
    gtk_widget_set_no_show_all(b, TRUE);
    gtk_box_pack_start(GTK_BOX(h.raiz), b, FALSE, FALSE, 0);
  }

  // A messages window does not open another one.
  if (!processo::janelaSecundaria() && abridorDeJanelaDeMensagens()) {
    h.novaJanela = gtk::botaoDeIcone("window-new-symbolic", "mensagens-nova-janela", t("Abrir em nova janela"));
    gtk_widget_set_valign(h.novaJanela, GTK_ALIGN_CENTER);
    gtk::aoClicar(h.novaJanela, [p] {
      base::disparar(abrirEmJanela(p->c, p->novaJanela), "abrir a conversa em outra janela");
    });
    gtk_box_pack_start(GTK_BOX(h.raiz), h.novaJanela, FALSE, FALSE, 0);
  }

  h.menu = gtk::botaoDeIcone("view-more-symbolic", "mensagens-conversa-menu", t("Mais"));
  gtk_widget_set_valign(h.menu, GTK_ALIGN_CENTER);
  gtk::aoClicar(h.menu, [p] { base::disparar(abrirMenu(p, p->vivo), "abrir o menu da conversa"); });
  gtk_box_pack_start(GTK_BOX(h.raiz), h.menu, FALSE, FALSE, 0);

  g_signal_connect(h.raiz, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle*, gpointer d) {
                     ajustarLargura(*static_cast<Cabecalho*>(d));
                   }),
                   p);
}

// The modes the chooser lists, with their descriptions.
struct ModoDoSeletor {
  const char* valor;
  const char* descricao;
};
constexpr ModoDoSeletor kModos[] = {
    {"padrao", "Segue o que está configurado para a caixa."},
    {"desligado", "A IA não lê nem responde esta conversa."},
    {"sugerir", "A IA escreve um rascunho; você revisa e envia."},
    {"automatico", "A IA responde sozinha com as informações do agente e passa para você quando não sabe."},
};

base::Tarefa<void> escolherModo(Contexto c, GtkWidget* ancora) {
  const auto guarda = c->controleProprio; // alive until this work ends
  if (!c->sessaoAtual() || !c->controle) co_return;
  const std::string escolhido = c->controle->operacional().modoEscolhido;
  const std::optional<ContaMensageiro> conta = c->conta();
  const auto entradas = entradasDoModoIa(conta ? std::optional<std::string>(conta->papel()) : std::nullopt);
  largura::ConstrutorDeEscolha<std::string> construtor =
      [c, escolhido, entradas](std::function<void(std::string)> escolher, std::function<void()>) -> GtkWidget* {
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_set_name(caixa, "conversa-modo");
    gtk_container_set_border_width(GTK_CONTAINER(caixa), 14);
    GtkWidget* titulo = gtk_label_new(t("Atendente IA nesta conversa"));
    gtk_label_set_xalign(GTK_LABEL(titulo), 0);
    estilizar(titulo, "label { font-size: 16pt; font-weight: 700; }");
    gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 4);
    GSList* grupo = nullptr;
    for (const auto& e : entradas) {
      GtkWidget* radio = gtk_radio_button_new(grupo);
      grupo = gtk_radio_button_get_group(GTK_RADIO_BUTTON(radio));
      const std::string nome = "conversa-modo-" + e.valor;
      nomear(radio, nome.c_str(), e.rotulo);
      GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
      GtkWidget* rotulo = gtk_label_new(e.rotulo.c_str());
      gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
      estilizar(rotulo, "label { font-weight: 600; }");
      GtkWidget* descricao = gtk_label_new(e.descricao.c_str());
      gtk_label_set_xalign(GTK_LABEL(descricao), 0);
      gtk_label_set_line_wrap(GTK_LABEL(descricao), TRUE);
      gtk_label_set_max_width_chars(GTK_LABEL(descricao), 40);
      estilizar(descricao, "label { font-size: 12px; color: alpha(@theme_fg_color, 0.65); }");
      gtk_box_pack_start(GTK_BOX(textos), rotulo, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(textos), descricao, FALSE, FALSE, 0);
      gtk_container_add(GTK_CONTAINER(radio), textos);
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(radio), e.valor == escolhido);
      gtk_widget_set_sensitive(radio, e.habilitada);
      const std::string valor = e.valor;
      gtk::aoClicar(radio, [escolher, valor] { escolher(valor); });
      gtk_box_pack_start(GTK_BOX(caixa), radio, FALSE, FALSE, 0);
    }
    // Nothing of the conversation stays once custody is lost.
    seguirControle(caixa, c, [c, caixa] {
      if (!c->sessaoAtual()) gtk::esvaziar(caixa);
    });
    return caixa;
  };
  largura::OpcoesDoDropdown opcoes;
  opcoes.largura = 380;
  opcoes.alturaMax = 520;
  auto escolha = largura::escolherNoDropdown<std::string>(ancora, std::move(construtor), opcoes);
  const std::optional<std::string> valor = co_await std::move(escolha);
  if (!valor || *valor == escolhido || !*c->viva || !c->sessaoAtual()) co_return;
  const auto modo = modoIaDeNome(*valor);
  if (!modo) co_return;
  try {
    auto t = c->controle->definirModo(*modo);
    const std::optional<std::string> aviso = co_await std::move(t);
    if (aviso && !aviso->empty() && *c->viva && c->sessaoAtual()) c->avisar(*aviso);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (*c->viva && c->sessaoAtual()) c->avisar(textoDoErroDeMensagens(std::current_exception()));
  }
}

// The summary's progress, shared by the request and the dialog, which may
// close first.
struct Resumo {
  std::optional<std::string> texto;
  std::optional<std::string> erro;
  std::function<void()> mudou;
};

void mostrarResumo(GtkWidget* corpo, const Resumo& r) {
  gtk::esvaziar(corpo);
  GtkWidget* w = nullptr;
  if (r.texto || r.erro) {
    GtkWidget* rotulo = gtk_label_new(r.texto ? r.texto->c_str() : r.erro->c_str());
    gtk_widget_set_name(rotulo, r.texto ? "mensagens-resumo-texto" : "mensagens-resumo-erro");
    gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
    gtk_label_set_yalign(GTK_LABEL(rotulo), 0);
    gtk_label_set_line_wrap(GTK_LABEL(rotulo), TRUE);
    gtk_label_set_selectable(GTK_LABEL(rotulo), TRUE);
    if (r.erro) estilizar(rotulo, "label { color: @error_color; }");
    w = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(w), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(w), TRUE);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(w), 420);
    gtk_container_add(GTK_CONTAINER(w), rotulo);
  } else {
    w = gtk_spinner_new();
    gtk_widget_set_name(w, "mensagens-resumo-carregando");
    gtk_spinner_start(GTK_SPINNER(w));
    gtk_widget_set_size_request(w, -1, 80);
  }
  gtk_box_pack_start(GTK_BOX(corpo), w, TRUE, TRUE, 0);
  gtk_widget_show_all(corpo);
}

base::Tarefa<void> pedirResumo(Contexto c, std::shared_ptr<Resumo> r) {
  const auto guarda = c->controleProprio; // alive until this work ends
  try {
    if (!c->controle) throw ErroDeEstadoConversa(t("Não foi possível salvar"));
    auto t = c->controle->resumir();
    r->texto = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    r->erro = textoDoErroDeMensagens(std::current_exception());
  }
  if (r->mudou) r->mudou();
}

base::Tarefa<void> resumir(Contexto c) {
  if (!c->sessaoAtual()) co_return;
  auto r = std::make_shared<Resumo>();
  base::disparar(pedirResumo(c, r), "resumir a conversa");
  auto construir = [r]() -> GtkWidget* {
    GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(corpo, "mensagens-resumo-corpo");
    gtk_widget_set_size_request(corpo, 420, -1);
    mostrarResumo(corpo, *r);
    // The body follows the request until it closes; a late answer is dropped.
    auto vivo = vidaDe(corpo);
    r->mudou = [r = r.get(), vivo, corpo] {
      if (*vivo) mostrarResumo(corpo, *r);
    };
    return corpo;
  };
  std::vector<conversa_mensagens::BotaoDoDialogo> botoes = {{t("Fechar"), 0, "mensagens-resumo-fechar", true}};
  auto d = conversa_mensagens::dialogoComCustodia(c, t("Resumo da conversa"), "mensagens-resumo", construir,
                                                  std::move(botoes));
  co_await std::move(d);
  r->mudou = nullptr;
}

} // namespace cabecalho_da_conversa_detalhe

namespace ccd = cabecalho_da_conversa_detalhe;

std::string rotuloDoEstadoDaConversa(std::string_view estado) {
  if (estado == "ia") return t("Com IA");
  if (estado == "pessoa") return t("Com pessoa");
  if (estado == "aguardando") return t("Aguardando atendimento");
  if (estado == "concluida") return t("Concluída");
  return t("Aberta");
}

std::vector<std::string> partesDaLinhaDeEstado(const std::string& nomeDoMensageiro,
                                               const std::optional<std::string>& origem, const ConversaMsg* conversa,
                                               const std::string& atividade, const EstadoOperacionalConversa& op) {
  std::vector<std::string> r = {nomeDoMensageiro};
  if (origem) r.push_back(*origem);
  if (conversa) r.push_back(rotuloDoEstadoDaConversa(conversa->estado));
  if (!atividade.empty()) r.push_back(atividade);
  if (op.atribuida) {
    std::string nome;
    const auto& a = op.atribuida->json();
    if (a.is_object())
      if (auto it = a.find("nome"); it != a.end() && it->is_string()) nome = it->get<std::string>();
    r.push_back(std::string(t("Atribuída a")) + " " + nome);
  }
  if (op.modoEfetivo.modo != "desligado") r.push_back(std::string(t("IA")) + ": " + rotuloDoModo(op.modoEfetivo.modo));
  if (!op.etiquetas.empty()) r.push_back(ccd::juntar(op.etiquetas, ", "));
  return r;
}

std::vector<ItemDoMenuDoCabecalho> itensDoMenuDoCabecalho(const std::string& papel, bool compartilhada,
                                                          bool siteChatwoot, const std::string& modoEfetivo) {
  const bool responde = ccd::respondeComPapel(papel);
  std::vector<ItemDoMenuDoCabecalho> r;
  if (!siteChatwoot && responde)
    r.push_back({"atendente", "mensagens-menu-atendente", t("Atendente IA nesta conversa"), rotuloDoModo(modoEfetivo)});
  if (!siteChatwoot && responde && modoEfetivo == "automatico")
    r.push_back({"assumir", "mensagens-menu-assumir", t("Eu assumo esta conversa"), ""});
  if (!siteChatwoot && responde) r.push_back({"etiquetas", "mensagens-menu-etiquetas", t("Etiquetas"), ""});
  if (!siteChatwoot) r.push_back({"resumir", "", t("Resumir conversa"), ""});
  if (compartilhada && responde && !siteChatwoot)
    r.push_back({"atribuir", "mensagens-menu-atribuir", t("Atribuir a alguém"), ""});
  if (compartilhada && responde) r.push_back({"nota", "mensagens-menu-nota", t("Nota interna"), ""});
  return r;
}

std::vector<EntradaDoModoIa> entradasDoModoIa(const std::optional<std::string>& papel) {
  const bool administra = papel && (*papel == "dono" || *papel == "administrar");
  std::vector<EntradaDoModoIa> r;
  for (const auto& m : ccd::kModos) {
    const std::string valor = m.valor;
    r.push_back({valor, rotuloDoModo(valor), t(m.descricao), valor != "automatico" || administra});
  }
  return r;
}

GtkWidget* cabecalhoDaConversa(std::shared_ptr<ContextoConversaMensagens> contexto, OpcoesDoCabecalho opcoes) {
  auto* h = new ccd::Cabecalho{std::move(contexto), std::move(opcoes)};
  ccd::montar(*h);
  GtkWidget* raiz = h->raiz;
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-cabecalho-da-conversa", h,
                         [](gpointer d) { delete static_cast<ccd::Cabecalho*>(d); });
  partes_da_conversa::guardarRefresco(raiz, [h] { ccd::atualizar(*h); });
  ccd::seguirControle(raiz, h->c, [h] {
    if (*h->c->viva) ccd::atualizar(*h);
  });
  ccd::atualizar(*h);
  gtk_widget_show_all(raiz);
  return raiz;
}

void escolherModoIa(std::shared_ptr<ContextoConversaMensagens> contexto, GtkWidget* ancora) {
  base::disparar(ccd::escolherModo(std::move(contexto), ancora), "escolher o modo da IA na conversa");
}

void resumirConversa(std::shared_ptr<ContextoConversaMensagens> contexto) {
  base::disparar(ccd::resumir(std::move(contexto)), "mostrar o resumo da conversa");
}

void refrescarParteDaConversa(GtkWidget* parte) { partes_da_conversa::refrescar(parte); }

} // namespace zerezi
