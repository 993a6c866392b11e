#include "mensagens/telas/barra_acoes_conversa.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "mensagens/telas/contexto_conversa_mensagens.hpp"
#include "mensagens/telas/conversa_mensagens_acoes.hpp"
#include "mensagens/telas/partes_da_conversa.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace barra_acoes_conversa_detalhe {

using Contexto = std::shared_ptr<ContextoConversaMensagens>;
using partes_da_conversa::seguirControle;
using partes_da_conversa::vidaDe;

bool respondeComPapel(const std::string& papel) {
  return papel == "dono" || papel == "administrar" || papel == "responder";
}

void nomear(GtkWidget* w, const std::string& nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome.c_str());
  if (!acessivel.empty()) atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

struct DefinicaoDaAcao {
  const char* id;
  const char* rotulo;
  const char* icone;
};
constexpr DefinicaoDaAcao kAcoes[] = {
    {"reabrir", "Reabrir", "view-refresh-symbolic"},
    {"assumir", "Assumir", "input-touchpad-symbolic"},
    {"devolver", "Devolver à IA", "system-run-symbolic"},
    {"transferir", "Transferir", "media-playlist-repeat-symbolic"},
    {"concluir", "Concluir", "emblem-ok-symbolic"},
    {"etiquetas", "Etiquetas", "bookmark-new-symbolic"},
    {"bloquear", "Spam / Bloquear", "action-unavailable-symbolic"},
};

const DefinicaoDaAcao& definicao(const std::string& id) {
  for (const auto& a : kAcoes)
    if (id == a.id) return a;
  return kAcoes[0];
}

SituacaoDasAcoes situacaoDe(const ContextoConversaMensagens& c) {
  SituacaoDasAcoes s;
  const std::optional<ContaMensageiro> conta = c.conta();
  s.contaConhecida = conta.has_value();
  if (conta) s.papel = conta->papel();
  s.site = c.caixaId.starts_with("site:");
  if (c.conversa) s.estado = c.conversa->estado;
  if (conta && c.controle) {
    const EstadoOperacionalConversa op = c.controle->operacional();
    s.precisa = op.precisa.has_value();
    s.modoEscolhido = op.modoEscolhido;
  }
  return s;
}

// The view's runner of service actions: one at a time, under the busy mark.
void executar(const Contexto& c, std::function<base::Tarefa<void>()> acao) {
  if (!c->sessaoAtual() || c->ocupada) return;
  if (c->executarAcaoSite) {
    c->executarAcaoSite(std::move(acao));
    return;
  }
  base::disparar(conversa_mensagens::executarAcaoSite(c, std::move(acao)), "executar uma ação da conversa");
}

void acionar(const Contexto& c, const std::string& id) {
  if (!*c->viva || c->ocupada) return;
  if (id == "reabrir") reabrirConversaSite(c);
  else if (id == "assumir") assumirConversa(c);
  else if (id == "devolver") devolverConversa(c);
  else if (id == "transferir") {
    if (c->caixaId.starts_with("site:")) transferirConversaSite(c);
    else atribuirConversa(c);
  } else if (id == "concluir") concluirConversaSite(c);
  else if (id == "etiquetas") {
    if (c->editarEtiquetas) c->editarEtiquetas();
    else base::disparar(conversa_mensagens::editarEtiquetas(c), "editar as etiquetas da conversa");
  }
  else if (id == "bloquear") bloquearConversaSite(c);
}

struct Barra {
  Contexto c;
  GtkWidget* raiz = nullptr;
  std::shared_ptr<bool> vivo;
  std::vector<std::string> mostradas;
  bool ocupadaMostrada = false;
  bool montada = false;
  GtkWidget* mais = nullptr;
};

base::Tarefa<void> abrirMais(Barra* b, std::shared_ptr<bool> vivo) {
  std::vector<ItemDoMenu<std::string>> itens;
  for (std::size_t i = 2; i < b->mostradas.size(); ++i) {
    const auto& d = definicao(b->mostradas[i]);
    ItemDoMenu<std::string> item{t(d.rotulo), d.icone, d.id};
    item.chave = std::string("mensagens-acao-") + d.id;
    itens.push_back(std::move(item));
  }
  std::vector<SecaoDoMenu<std::string>> secoes = {{std::nullopt, std::move(itens)}};
  auto menu = menuNoControle<std::string>(b->mais, std::move(secoes));
  const auto escolha = co_await std::move(menu);
  if (!*vivo || !escolha) co_return;
  acionar(b->c, *escolha);
}

void construir(Barra& b) {
  gtk::esvaziar(b.raiz);
  b.mais = nullptr;
  const auto& ids = b.mostradas;
  gtk_widget_set_visible(b.raiz, !ids.empty());
  if (ids.empty()) return;
  const bool ativa = !b.c->ocupada;
  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_set_homogeneous(GTK_BOX(botoes), TRUE);
  for (std::size_t i = 0; i < ids.size() && i < 2; ++i) {
    const auto& d = definicao(ids[i]);
    GtkWidget* botao = gtk_button_new();
    nomear(botao, std::string("mensagens-acao-") + d.id, t(d.rotulo));
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_halign(linha, GTK_ALIGN_CENTER);
    GtkWidget* icone = gtk_image_new_from_icon_name(d.icone, GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(icone), 17);
    GtkWidget* rotulo = gtk_label_new(t(d.rotulo));
    gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), rotulo, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(botao), linha);
    gtk_widget_set_size_request(botao, -1, 48);
    gtk_widget_set_sensitive(botao, ativa);
    const Contexto c = b.c;
    const std::string id = d.id;
    gtk::aoClicar(botao, [c, id] { acionar(c, id); });
    gtk_box_pack_start(GTK_BOX(botoes), botao, TRUE, TRUE, 0);
  }
  gtk_box_pack_start(GTK_BOX(b.raiz), botoes, TRUE, TRUE, 0);
  if (ids.size() > 2) {
    b.mais = gtk::botaoDeIcone("view-more-symbolic", "mensagens-acoes-mais", t("Mais"));
    gtk_widget_set_size_request(b.mais, 48, 48);
    gtk_widget_set_sensitive(b.mais, ativa);
    Barra* p = &b;
    gtk::aoClicar(p->mais, [p] {
      if (p->c->ocupada) return;
      base::disparar(abrirMais(p, p->vivo), "abrir as ações da conversa");
    });
    gtk_box_pack_start(GTK_BOX(b.raiz), b.mais, FALSE, FALSE, 0);
  }
  // The bar itself shows only with actions: its children are shown one by one.
  gtk_container_foreach(GTK_CONTAINER(b.raiz), [](GtkWidget* filho, gpointer) { gtk_widget_show_all(filho); }, nullptr);
}

// Rebuilt only when what it shows changed, so an open "Mais" menu survives
// the controller's other news.
void atualizar(Barra& b) {
  const auto ids = acoesVisiveis(situacaoDe(*b.c));
  if (b.montada && ids == b.mostradas && b.c->ocupada == b.ocupadaMostrada) return;
  b.montada = true;
  b.mostradas = ids;
  b.ocupadaMostrada = b.c->ocupada;
  construir(b);
}

// --- the website-chat dialogs ---

GtkWidget* botaoQueResponde(const std::string& nome, const std::string& texto, const char* icone, int resposta) {
  GtkWidget* botao = icone ? gtk::botaoDeLinha(nome.c_str(), icone, texto) : gtk_button_new_with_label(texto.c_str());
  nomear(botao, nome, texto);
  gtk::aoClicar(botao, [botao, resposta] {
    GtkWidget* topo = gtk_widget_get_toplevel(botao);
    if (GTK_IS_DIALOG(topo)) gtk_dialog_response(GTK_DIALOG(topo), resposta);
  });
  return botao;
}

base::Tarefa<void> concluir(Contexto c) {
  const auto guarda = c->controleProprio; // alive until this work ends
  static constexpr std::pair<const char*, const char*> kMotivos[] = {
      {"resolvida", "Resolvida"}, {"sem_resposta", "Sem resposta"}, {"outro", "Outro motivo"}};
  auto construirLista = [] {
    GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_widget_set_name(lista, "mensagens-concluir-motivos");
    for (int i = 0; i < 3; ++i)
      gtk_box_pack_start(GTK_BOX(lista),
                         botaoQueResponde(std::string("mensagens-concluir-") + kMotivos[i].first, t(kMotivos[i].second),
                                          nullptr, i + 1),
                         FALSE, FALSE, 0);
    return lista;
  };
  auto d = conversa_mensagens::dialogoComCustodia(c, t("Motivo do encerramento"), "mensagens-dialogo-concluir",
                                                  construirLista, {});
  const std::optional<int> r = co_await std::move(d);
  if (!r || *r < 1 || *r > 3 || !*c->viva) co_return;
  const std::string motivo = kMotivos[*r - 1].first;
  const MotivoConclusaoConversa m = motivo == "sem_resposta" ? MotivoConclusaoConversa::semResposta
                                    : motivo == "resolvida"  ? MotivoConclusaoConversa::resolvida
                                                             : MotivoConclusaoConversa::outro;
  ControleConversaMensagens* controle = c->controle;
  executar(c, [controle, m] { return controle->concluirSite(m); });
}

base::Tarefa<void> bloquear(Contexto c) {
  const auto guarda = c->controleProprio; // alive until this work ends
  auto construirTexto = [] {
    GtkWidget* l = gtk_label_new(t("Marcar como spam e silenciar esta sessão por 24 horas?"));
    gtk_widget_set_name(l, "mensagens-bloquear-texto");
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    return l;
  };
  std::vector<conversa_mensagens::BotaoDoDialogo> botoes = {
      {t("Cancelar"), GTK_RESPONSE_CANCEL, "mensagens-bloquear-nao", false},
      {t("Bloquear"), GTK_RESPONSE_ACCEPT, "mensagens-bloquear-sim", true}};
  auto d = conversa_mensagens::dialogoComCustodia(c, t("Bloquear visitante"), "mensagens-dialogo-bloquear",
                                                  construirTexto, std::move(botoes));
  const std::optional<int> r = co_await std::move(d);
  if (r != GTK_RESPONSE_ACCEPT || !*c->viva) co_return;
  ControleConversaMensagens* controle = c->controle;
  executar(c, [controle] { return controle->spamSite(); });
}

const char* iconeDoTipo(TipoTransferenciaConversa tipo) {
  switch (tipo) {
    case TipoTransferenciaConversa::departamento: return "network-workgroup-symbolic";
    case TipoTransferenciaConversa::pessoa: return "avatar-default-symbolic";
    case TipoTransferenciaConversa::agente: return "system-run-symbolic";
  }
  return "avatar-default-symbolic";
}

base::Tarefa<void> transferir(Contexto c) {
  const auto guarda = c->controleProprio; // alive until this work ends
  if (!c->sessaoAtual() || !c->controle) co_return;
  std::vector<TransferenciaDaConversa> alvos;
  try {
    auto t = c->controle->transferenciasSite();
    alvos = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (*c->viva) c->avisar(textoDoErroDeMensagens(std::current_exception()));
    co_return;
  }
  if (!*c->viva || !c->sessaoAtual()) co_return;
  auto construirLista = [alvos, c]() -> GtkWidget* {
    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_widget_set_name(rolagem, "mensagens-transferir-lista");
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_widget_set_size_request(rolagem, 588, 680 * 65 / 100);
    GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    for (std::size_t i = 0; i < alvos.size(); ++i)
      gtk_box_pack_start(GTK_BOX(lista),
                         botaoQueResponde("mensagens-transferir-" + alvos[i].capacidade, alvos[i].nome,
                                          iconeDoTipo(alvos[i].tipo), static_cast<int>(i) + 1),
                         FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(rolagem), lista);
    // Only a reply role chooses; the context's own custody covers the rest.
    seguirControle(rolagem, c, [c, lista] {
      if (!c->podeResponder()) gtk::esvaziar(lista);
    });
    return rolagem;
  };
  auto d = conversa_mensagens::dialogoComCustodia(c, t("Transferir"), "mensagens-dialogo-transferir", construirLista, {});
  const std::optional<int> r = co_await std::move(d);
  if (!r || *r < 1 || *r > static_cast<int>(alvos.size()) || !*c->viva) co_return;
  const std::string capacidade = alvos[static_cast<std::size_t>(*r - 1)].capacidade;
  ControleConversaMensagens* controle = c->controle;
  executar(c, [controle, capacidade] { return controle->transferirSite(capacidade); });
}

base::Tarefa<void> atribuir(Contexto c) {
  const auto guarda = c->controleProprio; // alive until this work ends
  if (!c->conta() || !c->controle) co_return;
  ControleConversaMensagens* controle = c->controle;
  auto permitido = [c] { return *c->viva && c->sessaoAtual() && c->podeResponder(); };
  auto carregar = [controle] { return controle->pessoasAtribuicao(); };
  auto escolha = escolherPessoaParaAtribuir(c->tela, permitido, carregar, *controle);
  const std::optional<std::string> capacidade = co_await std::move(escolha);
  if (!capacidade || !permitido()) co_return;
  try {
    auto t = controle->atribuir(*capacidade);
    co_await std::move(t);
    // The assignment is the inbox state's now; the view shows it at once
    // rather than at the controller's next news.
    if (*c->viva && c->sessaoAtual() && c->refazer) c->refazer();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (*c->viva && c->sessaoAtual()) c->avisar(textoDoErroDeMensagens(std::current_exception()));
  }
}

// The picker's list, empty while the guard refuses.
void listarPessoas(GtkWidget* lista, const std::vector<PessoaDaConversa>& pessoas, const std::function<bool()>& guarda) {
  gtk::esvaziar(lista);
  if (!guarda()) return;
  int i = 0;
  auto opcao = [&](const std::string& nome, const std::string& texto) {
    const int resposta = i++;
    GtkWidget* b = gtk_button_new_with_label(texto.c_str());
    nomear(b, nome, texto);
    gtk_widget_set_halign(gtk_bin_get_child(GTK_BIN(b)), GTK_ALIGN_START);
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk::aoClicar(b, [b, resposta, guarda] {
      // A choice counts only while choosing is still allowed.
      if (!guarda()) return;
      GtkWidget* topo = gtk_widget_get_toplevel(b);
      if (GTK_IS_DIALOG(topo)) gtk_dialog_response(GTK_DIALOG(topo), resposta);
    });
    gtk_box_pack_start(GTK_BOX(lista), b, FALSE, FALSE, 0);
  };
  for (const auto& p : pessoas)
    opcao("mensagens-atribuir-" + p.capacidade, p.souEu ? p.nome + " (" + t("você") + ")" : p.nome);
  opcao("mensagens-atribuir-ninguem", t("Ninguém (tirar atribuição)"));
  gtk_widget_show_all(lista);
}

} // namespace barra_acoes_conversa_detalhe

namespace bad = barra_acoes_conversa_detalhe;

bool atendidaPorPessoa(const SituacaoDasAcoes& s) {
  return s.estado == "pessoa" || s.precisa || s.modoEscolhido == "desligado";
}

std::vector<std::string> acoesVisiveis(const SituacaoDasAcoes& s) {
  if (!s.contaConhecida || !bad::respondeComPapel(s.papel)) return {};
  std::vector<std::string> r;
  if (s.estado == "concluida") {
    r = {"reabrir"};
  } else {
    r = {atendidaPorPessoa(s) ? "devolver" : "assumir", "transferir"};
    if (s.site) r.push_back("concluir");
  }
  r.push_back("etiquetas");
  if (s.site) r.push_back("bloquear");
  return r;
}

GtkWidget* barraAcoesConversa(std::shared_ptr<ContextoConversaMensagens> contexto) {
  auto* b = new bad::Barra{std::move(contexto)};
  b->raiz = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  bad::nomear(b->raiz, "mensagens-acoes", t("Ações da conversa"));
  gtk_widget_set_margin_start(b->raiz, 12);
  gtk_widget_set_margin_end(b->raiz, 12);
  gtk_widget_set_margin_bottom(b->raiz, 6);
  gtk_widget_set_no_show_all(b->raiz, TRUE);
  b->vivo = bad::vidaDe(b->raiz);
  g_object_set_data_full(G_OBJECT(b->raiz), "zerezi-barra-acoes-conversa", b,
                         [](gpointer d) { delete static_cast<bad::Barra*>(d); });
  partes_da_conversa::guardarRefresco(b->raiz, [b] { bad::atualizar(*b); });
  bad::seguirControle(b->raiz, b->c, [b] {
    if (*b->c->viva) bad::atualizar(*b);
  });
  bad::atualizar(*b);
  return b->raiz;
}

void assumirConversa(std::shared_ptr<ContextoConversaMensagens> c) {
  if (c->assumir) {
    c->assumir();
    return;
  }
  if (!c->controle) return;
  ControleConversaMensagens* controle = c->controle;
  bad::executar(c, [controle] { return controle->assumir(); });
}

void devolverConversa(std::shared_ptr<ContextoConversaMensagens> c) {
  if (c->devolver) {
    c->devolver();
    return;
  }
  if (!c->controle) return;
  ControleConversaMensagens* controle = c->controle;
  bad::executar(c, [controle] { return controle->devolver(); });
}

void reabrirConversaSite(std::shared_ptr<ContextoConversaMensagens> c) {
  if (!c->controle) return;
  ControleConversaMensagens* controle = c->controle;
  bad::executar(c, [controle] { return controle->reabrirSite(); });
}

void atribuirConversa(std::shared_ptr<ContextoConversaMensagens> c) {
  base::disparar(bad::atribuir(std::move(c)), "atribuir a conversa");
}

void transferirConversaSite(std::shared_ptr<ContextoConversaMensagens> c) {
  if (c->ocupada) return;
  base::disparar(bad::transferir(std::move(c)), "transferir a conversa");
}

void concluirConversaSite(std::shared_ptr<ContextoConversaMensagens> c) {
  if (c->ocupada) return;
  base::disparar(bad::concluir(std::move(c)), "concluir a conversa");
}

void bloquearConversaSite(std::shared_ptr<ContextoConversaMensagens> c) {
  if (c->ocupada) return;
  base::disparar(bad::bloquear(std::move(c)), "bloquear o visitante");
}

base::Tarefa<std::optional<std::string>>
escolherPessoaParaAtribuir(GtkWidget* contexto, std::function<bool()> guarda,
                           std::function<base::Tarefa<std::vector<PessoaDaConversa>>()> carregar,
                           ControleConversaMensagens& controle) {
  std::shared_ptr<bool> montada = contexto ? bad::vidaDe(contexto) : std::make_shared<bool>(false);
  std::vector<PessoaDaConversa> pessoas;
  try {
    auto t = carregar();
    pessoas = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (*montada) visual_mensagens::avisarMensagens(contexto, textoDoErroDeMensagens(std::current_exception()));
    co_return std::nullopt;
  }
  if (!*montada || !guarda()) co_return std::nullopt;

  GtkWidget* dialogo = gtk_dialog_new();
  gtk_widget_set_name(dialogo, "mensagens-atribuir");
  gtk_window_set_title(GTK_WINDOW(dialogo), t("Atribuir a alguém"));
  gtk_window_set_modal(GTK_WINDOW(dialogo), TRUE);
  GtkWidget* topo = gtk_widget_get_toplevel(contexto);
  if (GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(dialogo), GTK_WINDOW(topo));
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialogo), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(dialogo), 380, -1);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialogo));
  gtk_container_set_border_width(GTK_CONTAINER(area), 16);
  gtk_box_set_spacing(GTK_BOX(area), 8);
  GtkWidget* titulo = gtk_label_new(t("Atribuir a alguém"));
  gtk_widget_set_name(titulo, "dialogo-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  estilizar(titulo, "label { font-weight: 700; font-size: 15px; }");
  gtk_box_pack_start(GTK_BOX(area), titulo, FALSE, FALSE, 0);
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(lista, "mensagens-atribuir-pessoas");
  gtk_box_pack_start(GTK_BOX(area), lista, TRUE, TRUE, 0);
  bad::listarPessoas(lista, pessoas, guarda);

  // Rebuilt at every change of the controller: empty once the guard refuses.
  auto ativo = std::make_shared<bool>(true);
  const auto ouvinte = controle.adicionarOuvinte([ativo, lista, pessoas, guarda] {
    if (*ativo) bad::listarPessoas(lista, pessoas, guarda);
  });
  gtk_widget_show_all(dialogo);
  int resposta = GTK_RESPONSE_NONE;
  {
    dialogos::AguardaResposta espera(dialogo, std::nullopt);
    resposta = co_await espera;
    *ativo = false;
    // A view that is gone may have taken its controller with it.
    if (*montada) controle.removerOuvinte(ouvinte);
  }
  if (resposta < 0 || !guarda()) co_return std::nullopt;
  if (resposta < static_cast<int>(pessoas.size())) co_return pessoas[static_cast<std::size_t>(resposta)].capacidade;
  if (resposta == static_cast<int>(pessoas.size())) co_return std::string();
  co_return std::nullopt;
}

} // namespace zerezi
