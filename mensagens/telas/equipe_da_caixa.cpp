#include "mensagens/telas/equipe_da_caixa.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "mensagens/canais/canais_bot.hpp"
#include "mensagens/canais/chat_do_site.hpp"
#include "mensagens/canais/conectar_meta.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/envio_do_site.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "mensagens/telas/relatorio_de_mensagens.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/menus/largura.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {
namespace equipe_da_caixa_detalhe {

using nlohmann::json;

std::string tx(const char* fonte) { return t(std::string_view(fonte)); }

void nomear(GtkWidget* w, const std::string& nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome.c_str());
  atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

// False once `w` is destroyed.
std::shared_ptr<bool> vigiar(GtkWidget* w) {
  auto vivo = std::make_shared<bool>(true);
  g_signal_connect_data(
      w, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { **static_cast<std::shared_ptr<bool>*>(d) = false; }),
      new std::shared_ptr<bool>(vivo), +[](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<bool>*>(d); },
      GConnectFlags(0));
  return vivo;
}

// Both states the screens follow: the application's (sign-in) and the
// inbox's (accounts). Removed when the owner goes.
struct Ouvintes {
  base::Ouvivel* aplicativo = nullptr;
  base::Ouvivel::Id app = 0;
  base::Ouvivel::Id caixa = 0;

  void ouvir(std::function<void()> f, base::Ouvivel* de) {
    aplicativo = de ? de : &nucleo(AppState::instance());
    app = aplicativo->adicionarOuvinte(f);
    caixa = MensagensEstado::instance().adicionarOuvinte(std::move(f));
  }
  void parar() {
    if (app) aplicativo->removerOuvinte(std::exchange(app, 0));
    if (caixa) MensagensEstado::instance().removerOuvinte(std::exchange(caixa, 0));
  }
  ~Ouvintes() { parar(); }
};

// The session a team screen captured when it opened; it never rebinds.
struct SessaoDaEquipe {
  SessaoDeMensagens sessao = MensagensApi::capturarSessao();
  std::shared_ptr<bool> viva = std::make_shared<bool>(true);
  bool sessaoAtual() const { return *viva && !sessao.conta().empty() && sessao.atual(); }

  // Reloads the messaging accounts within the captured session.
  base::Tarefa<void> recarregarContas() {
    auto carregar = [] { return MensagensEstado::instance().carregar(); };
    auto tarefa = MensagensApi::executarNaSessao(sessao, carregar);
    co_await std::move(tarefa);
  }
};

// Every request of the team screens: under the captured session, with the
// device's proof on a bridged website chat.
base::Tarefa<json> pedirDaCaixa(ContaMensageiro conta, SessaoDeMensagens sessao, std::string metodo,
                                std::string subcaminho, json corpo = nullptr) {
  sessao.conferir();
  std::optional<Consulta> consulta;
  if (caixaSiteChatwoot(conta)) {
    const std::string aparelho = MensagensEstado::instance().aparelho();
    if (aparelho.empty()) throw ErroDeEstadoMensagens(tx("Não foi possível salvar"));
    if (metodo == "GET") {
      consulta = Consulta{{"aparelho", aparelho}, {"bridge_chatwoot_v1", "1"}};
    } else {
      if (!corpo.is_object()) corpo = json::object();
      corpo["aparelho"] = aparelho;
      corpo["bridge_chatwoot_v1"] = true;
    }
  }
  // Ids are encoded so that an odd one stays a single path segment.
  const std::string caminho = "/conta/" + componenteDaUriMensagens(conta.id()) + subcaminho;
  auto pedido = [metodo, caminho, corpo, consulta] {
    return MensagensApi::pedir(metodo, caminho, corpo, MensagensApi::prazoPadrao, consulta);
  };
  auto tarefa = MensagensApi::executarNaSessao(sessao, pedido);
  co_return co_await std::move(tarefa);
}

bool ehPapelQueAdministra(std::string_view papel) { return papel == "dono" || papel == "administrar"; }

std::string textoDe(const json& o, const char* chave) {
  if (!o.is_object()) return {};
  auto it = o.find(chave);
  if (it == o.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string aparado(std::string s) {
  const auto inicio = s.find_first_not_of(" \t\r\n");
  if (inicio == std::string::npos) return {};
  const auto fim = s.find_last_not_of(" \t\r\n");
  return s.substr(inicio, fim - inicio + 1);
}

GtkWidget* rotulo(const std::string& texto, const char* css = nullptr, bool quebra = false) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  if (quebra) gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  if (css) estiloLocal(l, css);
  return l;
}

void avisarFalha(GtkWidget* contexto, std::exception_ptr falha) {
  visual_mensagens::avisarMensagens(contexto, textoDoErroDeMensagens(falha));
}

// The first letter of a name in upper case on the person's colour.
GtkWidget* avatarDaPessoa(const std::string& nome, const std::string& id) {
  std::string letra = "?";
  if (!nome.empty() && g_utf8_validate(nome.c_str(), -1, nullptr)) {
    gunichar c = g_unichar_toupper(g_utf8_get_char(nome.c_str()));
    char b[8] = {};
    g_unichar_to_utf8(c, b);
    letra = b;
  }
  GtkWidget* l = gtk_label_new(letra.c_str());
  gtk_widget_set_size_request(l, 32, 32);
  char css[160];
  std::snprintf(css, sizeof css,
                "background-color: #%06X; color: white; border-radius: 999px; font-weight: 700; min-width: 32px;",
                static_cast<unsigned>(visual_mensagens::corDoContato(id) & 0xFFFFFF));
  estiloLocal(l, css);
  gtk_widget_set_valign(l, GTK_ALIGN_CENTER);
  gtk_widget_set_name(l, "mensagens-pessoa-avatar");
  return l;
}

// ---- dialogs ----

struct EstadoDoDialogo {
  GtkWidget* dialogo = nullptr;
  GtkWidget* conteudo = nullptr;
  std::vector<GtkWidget*> botoes;
  bool encerrado = false;
  std::function<bool()> sessaoAtual;
  Ouvintes ouvintes;

  void conferir() {
    if (encerrado || !sessaoAtual || sessaoAtual()) return;
    encerrado = true;
    gtk_widget_hide(conteudo);
    for (GtkWidget* b : botoes) gtk_widget_hide(b);
    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialogo));
    GtkWidget* texto = sessaoEncerrada();
    gtk_box_pack_start(GTK_BOX(area), texto, FALSE, FALSE, 0);
    gtk_widget_show(texto);
    GtkWidget* fechar = gtk_dialog_add_button(GTK_DIALOG(dialogo), tx("Fechar").c_str(), GTK_RESPONSE_CLOSE);
    nomear(fechar, "mensagens-dialogo-fechar", tx("Fechar"));
    gtk_widget_show(fechar);
  }
};

} // namespace equipe_da_caixa_detalhe


std::string rotuloDoPapel(std::string_view papel) {
  using namespace equipe_da_caixa_detalhe;
  if (papel == "dono") return tx("Dona da caixa");
  if (papel == "administrar") return tx("Administra");
  if (papel == "responder") return tx("Vê e responde");
  return tx("Só vê");
}

GtkWidget* sessaoEncerrada() {
  using namespace equipe_da_caixa_detalhe;
  GtkWidget* l = gtk_label_new(tx("Entre na sua conta Zerezi para usar Mensagens.").c_str());
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  g_object_set(l, "margin", 16, nullptr);
  gtk_widget_set_name(l, "mensagens-sessao-encerrada");
  return l;
}

// The field's text as it changes; it outlives the dialog that destroys the field.
std::shared_ptr<std::string> textoQueSegue(GtkWidget* campo) {
  using namespace equipe_da_caixa_detalhe;
  auto texto = std::make_shared<std::string>(gtk_entry_get_text(GTK_ENTRY(campo)));
  g_signal_connect_data(
      campo, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer d) {
        *static_cast<std::shared_ptr<std::string>*>(d)->get() = gtk_entry_get_text(GTK_ENTRY(e));
      }),
      new std::shared_ptr<std::string>(texto),
      +[](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<std::string>*>(d); }, GConnectFlags(0));
  return texto;
}

void responderNoDialogo(GtkWidget* dentro, int resposta) {
  using namespace equipe_da_caixa_detalhe;
  GtkWidget* topo = dentro ? gtk_widget_get_toplevel(dentro) : nullptr;
  if (GTK_IS_DIALOG(topo)) gtk_dialog_response(GTK_DIALOG(topo), resposta + 1);
}

base::Tarefa<std::optional<int>> dialogoDaCaixa(GtkWidget* contexto, std::string nome, std::string titulo,
                                                GtkWidget* conteudo, std::vector<BotaoDaCaixa> botoes,
                                                std::function<bool()> sessaoAtual, base::Ouvivel* aplicativo) {
  using namespace equipe_da_caixa_detalhe;
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, nome.c_str());
  gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  GtkWidget* topo = contexto ? gtk_widget_get_toplevel(contexto) : nullptr;
  GtkWindow* pai = GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr;
  if (!pai)
    if (Navegador* n = Navegador::raiz()) pai = n->janela();
  if (pai) {
    gtk_window_set_transient_for(GTK_WINDOW(d), pai);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  }
  gtk_window_set_default_size(GTK_WINDOW(d), 420, -1);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_set_spacing(GTK_BOX(area), 10);
  GtkWidget* cabeca = rotulo(titulo, "font-weight: 700; font-size: 1.1em;");
  gtk_widget_set_name(cabeca, "dialogo-titulo");
  gtk_box_pack_start(GTK_BOX(area), cabeca, FALSE, FALSE, 0);
  auto estado = std::make_shared<EstadoDoDialogo>();
  estado->dialogo = d;
  estado->conteudo = conteudo ? conteudo : gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  estado->sessaoAtual = std::move(sessaoAtual);
  gtk_box_pack_start(GTK_BOX(area), estado->conteudo, TRUE, TRUE, 0);
  // Button answers are index + 1; the content's go past them.
  for (std::size_t i = 0; i < botoes.size(); ++i) {
    GtkWidget* b = gtk_dialog_add_button(GTK_DIALOG(d), botoes[i].rotulo.c_str(), static_cast<int>(i) + 1);
    nomear(b, botoes[i].chave, botoes[i].rotulo);
    if (botoes[i].principal) {
      gtk_style_context_add_class(gtk_widget_get_style_context(b), "suggested-action");
      gtk_dialog_set_default_response(GTK_DIALOG(d), static_cast<int>(i) + 1);
    }
    estado->botoes.push_back(b);
  }
  gtk_widget_show_all(area);
  if (estado->sessaoAtual) {
    auto vivo = vigiar(d);
    std::weak_ptr<EstadoDoDialogo> fraco = estado;
    estado->ouvintes.ouvir([fraco, vivo] {
      if (auto e = fraco.lock(); e && *vivo) e->conferir();
    }, aplicativo);
    estado->conferir();
  }
  const int id = co_await dialogos::AguardaResposta(d, std::nullopt);
  const bool encerrado = estado->encerrado;
  estado->ouvintes.parar();
  if (encerrado || id < 1) co_return std::nullopt;
  co_return id - 1;
}

// ---- the people of one inbox ----

namespace equipe_da_caixa_detalhe {

struct Pessoas {
  SessaoDaEquipe sessao;
  base::Ouvivel* aplicativo = nullptr;
  ContaMensageiro caixa; // the copy taken at opening
  json pessoas = json::array();
  json candidatos = json::array();
  std::string meuPapel;
  bool carregado = false;
  std::optional<std::string> erro;
  std::uint64_t geracao = 0;
  Ouvintes ouvintes;

  GtkWidget* raiz = nullptr;
  GtkWidget* corpo = nullptr;

  // The session holds and the inbox on screen is still the one copied at
  // opening (same id, channel and bridge).
  bool caixaAtual() const {
    if (!sessao.sessaoAtual()) return false;
    const ContaMensageiro* agora = MensagensEstado::instance().contaMensageiro(caixa.id());
    return agora && agora->id() == caixa.id() && agora->canal() == caixa.canal() &&
           caixaSiteChatwoot(*agora) == caixaSiteChatwoot(caixa);
  }
  bool administra() const { return ehPapelQueAdministra(meuPapel); }
};

void construirPessoas(const std::shared_ptr<Pessoas>& p);

base::Tarefa<void> carregarPessoas(std::shared_ptr<Pessoas> p) {
  if (!p->caixaAtual()) co_return;
  const auto geracao = ++p->geracao;
  try {
    auto pedido = pedirDaCaixa(p->caixa, p->sessao.sessao, "GET", "/pessoas");
    json r = co_await std::move(pedido);
    if (!p->caixaAtual() || geracao != p->geracao) co_return;
    auto objetos = [&](const char* chave) {
      json l = json::array();
      if (r.is_object() && r.contains(chave) && r[chave].is_array())
        for (const auto& o : r[chave])
          if (o.is_object()) l.push_back(o);
      return l;
    };
    p->pessoas = objetos("pessoas");
    p->candidatos = objetos("candidatos");
    p->meuPapel = textoDe(r, "meu_papel");
    p->carregado = true;
    p->erro.reset();
  } catch (...) {
    if (!p->caixaAtual() || geracao != p->geracao) co_return;
    p->erro = textoDoErroDeMensagens(std::current_exception());
  }
  construirPessoas(p);
}

// A role given, a person added ("papel") or removed (none); then a full reload.
base::Tarefa<void> mudarPessoa(std::shared_ptr<Pessoas> p, std::string userId, std::optional<std::string> papel) {
  if (!p->caixaAtual()) co_return;
  try {
    if (papel) {
      auto pedido = pedirDaCaixa(p->caixa, p->sessao.sessao, "POST", "/pessoas",
                                 json{{"user_id", userId}, {"papel", *papel}});
      co_await std::move(pedido);
    } else {
      auto pedido = pedirDaCaixa(p->caixa, p->sessao.sessao, "DELETE", "/pessoas/" + componenteDaUriMensagens(userId));
      co_await std::move(pedido);
    }
  } catch (...) {
    if (p->caixaAtual()) avisarFalha(p->raiz, std::current_exception());
    co_return;
  }
  auto recarga = carregarPessoas(p);
  co_await std::move(recarga);
}

base::Tarefa<void> menuDaPessoa(std::shared_ptr<Pessoas> p, GtkWidget* botao, std::string id) {
  if (!p->caixaAtual()) co_return;
  std::vector<ItemDoMenu<std::string>> itens;
  auto item = [&](const char* rotuloFonte, const char* icone, const char* valor, bool perigo = false) {
    ItemDoMenu<std::string> i{tx(rotuloFonte), icone, valor};
    i.perigo = perigo;
    i.chave = std::string("mensagens-papel-") + valor;
    itens.push_back(std::move(i));
  };
  item("Só vê", "view-reveal-symbolic", "ver");
  item("Vê e responde", "mail-reply-sender-symbolic", "responder");
  if (p->meuPapel == "dono") item("Administra", "emblem-system-symbolic", "administrar");
  item("Tirar da caixa", "list-remove-symbolic", "tirar", true);
  std::vector<SecaoDoMenu<std::string>> secoes{{std::nullopt, std::move(itens)}};
  auto menu = menuNoControle<std::string>(botao, std::move(secoes));
  auto escolha = co_await std::move(menu);
  if (!escolha || !p->caixaAtual()) co_return;
  auto mudanca = mudarPessoa(p, id, *escolha == "tirar" ? std::nullopt : std::optional<std::string>(*escolha));
  co_await std::move(mudanca);
}

base::Tarefa<void> adicionarDaEquipe(std::shared_ptr<Pessoas> p) {
  if (!p->caixaAtual()) co_return;
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  const json candidatos = p->candidatos;
  if (candidatos.empty()) {
    GtkWidget* vazio = rotulo(tx("Ninguém da sua equipe do Zerezi está fora desta caixa."), nullptr, true);
    gtk_widget_set_name(vazio, "mensagens-sem-candidatos");
    gtk_box_pack_start(GTK_BOX(lista), vazio, FALSE, FALSE, 0);
  }
  for (std::size_t i = 0; i < candidatos.size(); ++i) {
    const std::string nome = textoDe(candidatos[i], "nome");
    GtkWidget* b = gtk_button_new();
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(linha), avatarDaPessoa(nome, textoDe(candidatos[i], "id")), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), rotulo(nome), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(b), linha);
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    nomear(b, "mensagens-candidato-" + textoDe(candidatos[i], "id"), nome.empty() ? "?" : nome);
    g_object_set_data(G_OBJECT(b), "mensagens-indice", GINT_TO_POINTER(static_cast<int>(i)));
    g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton* botao, gpointer) {
                       responderNoDialogo(GTK_WIDGET(botao),
                                          GPOINTER_TO_INT(g_object_get_data(G_OBJECT(botao), "mensagens-indice")));
                     }),
                     nullptr);
    gtk_box_pack_start(GTK_BOX(lista), b, FALSE, FALSE, 0);
  }
  // The buttons answer past the candidates' indexes.
  std::weak_ptr<Pessoas> fraco = p;
  auto guarda = [fraco] {
    auto q = fraco.lock();
    return q && q->caixaAtual();
  };
  auto dialogo = dialogoDaCaixa(p->raiz, "mensagens-adicionar-dialogo", tx("Adicionar da equipe"), lista,
                                {{tx("Cancelar"), "mensagens-adicionar-cancelar", false}}, guarda,
                                p->aplicativo);
  auto escolha = co_await std::move(dialogo);
  if (!escolha || *escolha < 0 || static_cast<std::size_t>(*escolha) >= candidatos.size()) co_return;
  if (!p->caixaAtual()) co_return;
  auto mudanca = mudarPessoa(p, textoDe(candidatos[static_cast<std::size_t>(*escolha)], "id"), "responder");
  co_await std::move(mudanca);
}

GtkWidget* linhaDaPessoa(const std::shared_ptr<Pessoas>& p, const json& pessoa) {
  const std::string id = textoDe(pessoa, "id");
  const std::string nome = textoDe(pessoa, "nome");
  const std::string papel = textoDe(pessoa, "papel");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  nomear(linha, "mensagens-pessoa-" + id, nome);
  gtk_box_pack_start(GTK_BOX(linha), avatarDaPessoa(nome, id), FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* n = rotulo(nome, "font-weight: 600;");
  gtk_widget_set_name(n, "mensagens-pessoa-nome");
  gtk_box_pack_start(GTK_BOX(textos), n, FALSE, FALSE, 0);
  GtkWidget* r = rotulo(rotuloDoPapel(papel), "opacity: 0.7;");
  gtk_widget_set_name(r, "mensagens-pessoa-papel");
  gtk_box_pack_start(GTK_BOX(textos), r, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  if (p->administra() && papel != "dono") {
    GtkWidget* menu = gtk::botaoDeIcone("view-more-symbolic", ("mensagens-pessoa-menu-" + id).c_str(),
                                        tx("Mais").c_str());
    atk_object_set_name(gtk_widget_get_accessible(menu), (tx("Mais") + " · " + nome).c_str());
    gtk_widget_set_valign(menu, GTK_ALIGN_CENTER);
    std::weak_ptr<Pessoas> fraco = p;
    gtk::aoClicar(menu, [fraco, menu, id] {
      if (auto q = fraco.lock()) base::disparar(menuDaPessoa(q, menu, id), "pessoas_da_caixa_menu");
    });
    gtk_box_pack_end(GTK_BOX(linha), menu, FALSE, FALSE, 0);
  }
  return linha;
}

void construirPessoas(const std::shared_ptr<Pessoas>& p) {
  if (!*p->sessao.viva) return;
  gtk::esvaziar(p->corpo);
  GtkWidget* c = p->corpo;
  if (!p->caixaAtual()) {
    gtk_box_pack_start(GTK_BOX(c), sessaoEncerrada(), FALSE, FALSE, 0);
    gtk_widget_show_all(c);
    return;
  }
  GtkWidget* titulo = rotulo(tx("Equipe da caixa") + " · " + p->caixa.apelido(), "font-weight: 700; font-size: 1.2em;");
  gtk_widget_set_name(titulo, "mensagens-pessoas-titulo");
  gtk_box_pack_start(GTK_BOX(c), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c),
                     rotulo(tx("Quem só vê lê as conversas. Quem responde também envia e recebe atribuições. Quem "
                               "administra chama e tira pessoas."),
                            "opacity: 0.7;", true),
                     FALSE, FALSE, 0);
  if (p->erro) {
    GtkWidget* e = rotulo(*p->erro, "color: @error_color;", true);
    gtk_widget_set_name(e, "mensagens-pessoas-erro");
    gtk_box_pack_start(GTK_BOX(c), e, FALSE, FALSE, 0);
  } else if (!p->carregado) {
    GtkWidget* s = gtk_spinner_new();
    gtk_widget_set_name(s, "mensagens-pessoas-carregando");
    gtk_spinner_start(GTK_SPINNER(s));
    gtk_box_pack_start(GTK_BOX(c), s, FALSE, FALSE, 8);
  }
  for (const auto& pessoa : p->pessoas) gtk_box_pack_start(GTK_BOX(c), linhaDaPessoa(p, pessoa), FALSE, FALSE, 0);
  if (p->carregado && p->administra()) {
    GtkWidget* b = gtk_button_new_with_label(tx("Adicionar da equipe").c_str());
    nomear(b, "mensagens-adicionar-pessoa", tx("Adicionar da equipe"));
    gtk_widget_set_halign(b, GTK_ALIGN_START);
    std::weak_ptr<Pessoas> fraco = p;
    gtk::aoClicar(b, [fraco] {
      if (auto q = fraco.lock()) base::disparar(adicionarDaEquipe(q), "pessoas_da_caixa_adicionar");
    });
    gtk_box_pack_start(GTK_BOX(c), b, FALSE, FALSE, 4);
  }
  gtk_widget_show_all(c);
}

} // namespace equipe_da_caixa_detalhe

GtkWidget* PessoasDaCaixa(const ContaMensageiro& caixa, base::Ouvivel* aplicativo) {
  using namespace equipe_da_caixa_detalhe;
  auto p = std::make_shared<Pessoas>();
  p->aplicativo = aplicativo;
  p->caixa = ContaMensageiro(json(caixa.json()));
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  nomear(p->raiz, "mensagens-pessoas", tx("Equipe da caixa"));
  g_object_set(p->raiz, "margin", 16, nullptr);
  p->corpo = p->raiz;
  std::weak_ptr<Pessoas> fraco = p;
  p->ouvintes.ouvir([fraco] {
    auto q = fraco.lock();
    // Only the loss of the session or of the inbox changes what shows.
    if (q && *q->sessao.viva && !q->caixaAtual() && !g_object_get_data(G_OBJECT(q->raiz), "mensagens-encerrada")) {
      g_object_set_data(G_OBJECT(q->raiz), "mensagens-encerrada", GINT_TO_POINTER(1));
      construirPessoas(q);
    }
  }, aplicativo);
  // The screen owns its state; gone with it.
  g_object_set_data_full(G_OBJECT(p->raiz), "mensagens-estado", new std::shared_ptr<Pessoas>(p), [](gpointer d) {
    auto* s = static_cast<std::shared_ptr<Pessoas>*>(d);
    *(*s)->sessao.viva = false;
    (*s)->ouvintes.parar();
    delete s;
  });
  construirPessoas(p);
  base::disparar(carregarPessoas(p), "pessoas_da_caixa_carregar");
  return p->raiz;
}

// ---- the accounts-and-team sheet ----

namespace equipe_da_caixa_detalhe {

struct Contas {
  SessaoDaEquipe sessao;
  base::Ouvivel* aplicativo = nullptr;
  Ouvintes ouvintes;
  std::string ultimas; // the accounts last drawn, to redraw only on a change
  GtkWidget* raiz = nullptr;
  GtkWidget* cartoes = nullptr;
  GtkWidget* resto = nullptr;
  GtkWidget* lugarDoRelatorio = nullptr;
  GtkWidget* relatorio = nullptr;
  GtkWidget* encerrada = nullptr;
};

void construirContas(const std::shared_ptr<Contas>& c, bool forcar = false);

base::Tarefa<void> recarregarEConstruir(std::shared_ptr<Contas> c) {
  try {
    auto recarga = c->sessao.recarregarContas();
    co_await std::move(recarga);
  } catch (...) {
    if (c->sessao.sessaoAtual()) avisarFalha(c->raiz, std::current_exception());
  }
  if (*c->sessao.viva) construirContas(c, true);
}

base::Tarefa<void> renomear(std::shared_ptr<Contas> c, ContaMensageiro conta) {
  if (!c->sessao.sessaoAtual()) co_return;
  GtkWidget* campo = gtk_entry_new();
  nomear(campo, "mensagens-apelido", tx("Nome desta caixa"));
  gtk_entry_set_max_length(GTK_ENTRY(campo), 60);
  gtk_entry_set_text(GTK_ENTRY(campo), conta.apelido().c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(campo), TRUE);
  g_signal_connect(campo, "map", G_CALLBACK(+[](GtkWidget* w, gpointer) { gtk_widget_grab_focus(w); }), nullptr);
  auto texto = textoQueSegue(campo);
  std::weak_ptr<Contas> fraco = c;
  auto guarda = [fraco] {
    auto q = fraco.lock();
    return q && q->sessao.sessaoAtual();
  };
  auto dialogo = dialogoDaCaixa(c->raiz, "mensagens-renomear-dialogo", tx("Nome desta caixa"), campo,
                                {{tx("Cancelar"), "mensagens-renomear-cancelar", false},
                                 {tx("Salvar"), "mensagens-renomear-salvar", true}},
                                guarda, c->aplicativo);
  auto escolha = co_await std::move(dialogo);
  if (escolha != 1 || !c->sessao.sessaoAtual()) co_return;
  const std::string nome = aparado(*texto);
  if (nome.empty()) co_return;
  try {
    auto pedido = pedirDaCaixa(conta, c->sessao.sessao, "PATCH", "", json{{"apelido", nome}});
    co_await std::move(pedido);
  } catch (...) {
    if (c->sessao.sessaoAtual()) avisarFalha(c->raiz, std::current_exception());
    co_return;
  }
  auto recarga = recarregarEConstruir(c);
  co_await std::move(recarga);
}

base::Tarefa<void> sair(std::shared_ptr<Contas> c, ContaMensageiro conta) {
  if (!c->sessao.sessaoAtual() || conta.papel() == "dono") co_return;
  GtkWidget* texto = rotulo(
      tx("As conversas desta caixa saem deste aparelho e você para de receber as mensagens novas."), nullptr, true);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 48);
  std::weak_ptr<Contas> fraco = c;
  auto guarda = [fraco] {
    auto q = fraco.lock();
    return q && q->sessao.sessaoAtual();
  };
  auto dialogo = dialogoDaCaixa(
      c->raiz, "mensagens-sair-dialogo", tx("Sair desta caixa?"), texto,
      {{tx("Cancelar"), "mensagens-sair-cancelar", false}, {tx("Sair"), "mensagens-sair-confirmar", true}}, guarda,
      c->aplicativo);
  auto escolha = co_await std::move(dialogo);
  if (escolha != 1 || !c->sessao.sessaoAtual()) co_return;
  const SessaoDeMensagens& sessao = c->sessao.sessao;
  try {
    auto abrir = MensagensEstado::instance().banco(&sessao);
    auto banco = co_await std::move(abrir);
    sessao.conferir();
    auto pedido = pedirDaCaixa(conta, sessao, "DELETE", "/pessoas/" + componenteDaUriMensagens(sessao.conta()));
    co_await std::move(pedido);
    sessao.conferir();
    // Only after the service let the person go: the local copy goes too.
    if (banco) {
      auto apagar = banco->apagarConta(conta.id());
      co_await std::move(apagar);
    }
    sessao.conferir();
    auto recarga = c->sessao.recarregarContas();
    co_await std::move(recarga);
  } catch (const ContaMudou&) {
    co_return;
  } catch (...) {
    if (c->sessao.sessaoAtual()) avisarFalha(c->raiz, std::current_exception());
    co_return;
  }
  if (*c->sessao.viva) construirContas(c, true);
}

base::Tarefa<void> abrirPessoas(std::shared_ptr<Contas> c, ContaMensageiro conta) {
  if (!c->sessao.sessaoAtual()) co_return;
  std::weak_ptr<Contas> fraco = c;
  largura::Construtor construtor = [fraco, conta](std::function<void()>) -> GtkWidget* {
    auto q = fraco.lock();
    if (!q || !q->sessao.sessaoAtual()) return sessaoEncerrada();
    return PessoasDaCaixa(conta, q->aplicativo);
  };
  largura::OpcoesDoPainelMostrado opcoes;
  opcoes.rolarConteudo = true;
  opcoes.nome = "mensagens-pessoas-painel";
  auto painel = largura::esperarPainelMostrado(std::move(construtor), std::move(opcoes));
  co_await std::move(painel);
  if (!c->sessao.sessaoAtual()) co_return;
  auto recarga = recarregarEConstruir(c);
  co_await std::move(recarga);
}

GtkWidget* cartaoDaConta(const std::shared_ptr<Contas>& c, const ContaMensageiro& conta) {
  const std::string id = conta.id();
  const std::string papel = conta.papel();
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(cartao, ("mensagens-conta-" + id).c_str());
  estiloLocal(cartao, "background-color: alpha(@theme_fg_color, 0.05); border-radius: 12px; padding: 10px;");
  GtkWidget* selo = SeloDoCanal(conta.canal(), 28);
  gtk_widget_set_valign(selo, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(cartao), selo, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* nome = rotulo(conta.apelido(), "font-weight: 700;");
  gtk_widget_set_name(nome, "mensagens-conta-nome");
  gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
  std::string detalhe = conta.canalNome();
  if (!conta.pista().empty()) detalhe += " · •••• " + conta.pista();
  detalhe += " · " + rotuloDoPapel(papel);
  if (papel != "dono") {
    const json& dados = conta.json();
    if (dados.is_object() && dados.contains("dono") && dados["dono"].is_object())
      detalhe += " · " + tx("de") + " " + textoDe(dados["dono"], "nome");
  }
  GtkWidget* linha = rotulo(detalhe, "opacity: 0.7;", true);
  gtk_widget_set_name(linha, "mensagens-conta-detalhe");
  gtk_box_pack_start(GTK_BOX(textos), linha, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cartao), textos, TRUE, TRUE, 0);

  std::weak_ptr<Contas> fraco = c;
  if (!conta.souDono()) {
    GtkWidget* b = gtk_button_new_with_label(tx("Sair desta caixa").c_str());
    nomear(b, "mensagens-sair-" + id, tx("Sair desta caixa"));
    gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
    gtk::aoClicar(b, [fraco, conta] {
      if (auto q = fraco.lock()) base::disparar(sair(q, conta), "contas_e_equipe_sair");
    });
    gtk_box_pack_end(GTK_BOX(cartao), b, FALSE, FALSE, 0);
  }
  const std::int64_t n = conta.pessoas();
  const std::string pessoas = n < 2 ? tx("Compartilhar com a equipe") : [&] {
    std::string s = tx("{n} pessoas");
    const auto at = s.find("{n}");
    if (at != std::string::npos) s.replace(at, 3, std::to_string(n));
    return s;
  }();
  GtkWidget* equipe = gtk_button_new_with_label(pessoas.c_str());
  nomear(equipe, "mensagens-equipe-" + id, pessoas);
  gtk_widget_set_valign(equipe, GTK_ALIGN_CENTER);
  gtk::aoClicar(equipe, [fraco, conta] {
    if (auto q = fraco.lock()) base::disparar(abrirPessoas(q, conta), "contas_e_equipe_pessoas");
  });
  gtk_box_pack_end(GTK_BOX(cartao), equipe, FALSE, FALSE, 0);
  if (ehPapelQueAdministra(papel)) {
    GtkWidget* b = gtk::botaoDeIcone("document-edit-symbolic", ("mensagens-renomear-" + id).c_str(),
                                     tx("Renomear").c_str());
    atk_object_set_name(gtk_widget_get_accessible(b), tx("Renomear").c_str());
    gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
    gtk::aoClicar(b, [fraco, conta] {
      if (auto q = fraco.lock()) base::disparar(renomear(q, conta), "contas_e_equipe_renomear");
    });
    gtk_box_pack_end(GTK_BOX(cartao), b, FALSE, FALSE, 0);
  }
  return cartao;
}

base::Tarefa<void> conectarMeta(std::shared_ptr<Contas> c) {
  if (!c->sessao.sessaoAtual()) co_return;
  auto conexao = ConectarMeta::conectar(c->raiz);
  const bool conectou = co_await std::move(conexao);
  if (!conectou || !c->sessao.sessaoAtual()) co_return;
  auto recarga = recarregarEConstruir(c);
  co_await std::move(recarga);
}

base::Tarefa<void> chatDoSite(std::shared_ptr<Contas> c) {
  if (!c->sessao.sessaoAtual()) co_return;
  // The sheet is a window of its own over the main one: the page opens in the
  // main window, so the sheet steps aside until the page is closed.
  GtkWidget* topo = gtk_widget_get_toplevel(c->raiz);
  const bool emPainel = GTK_IS_WINDOW(topo) && g_strcmp0(gtk_widget_get_name(topo), "mensagens-contas-painel") == 0;
  auto painel = std::make_shared<gtk::WidgetVivo>(emPainel ? topo : nullptr);
  if (emPainel) gtk_widget_hide(topo);
  auto pagina = abrirChatsDoSite(c->raiz);
  co_await std::move(pagina);
  if (GtkWidget* p = painel->widget()) gtk_window_present(GTK_WINDOW(p));
  if (!c->sessao.sessaoAtual()) co_return;
  auto recarga = recarregarEConstruir(c);
  co_await std::move(recarga);
}

void construirContas(const std::shared_ptr<Contas>& c, bool forcar) {
  if (!*c->sessao.viva) return;
  if (!c->sessao.sessaoAtual()) {
    gtk_widget_hide(c->cartoes);
    gtk_widget_hide(c->resto);
    gtk_widget_show(c->encerrada);
    return;
  }
  const auto& contas = MensagensEstado::instance().contas();
  std::string agora;
  for (const auto& conta : contas) agora += conta.json().dump() + "\n";
  if (agora != c->ultimas || forcar) {
    c->ultimas = agora;
    gtk::esvaziar(c->cartoes);
    for (const auto& conta : contas) gtk_box_pack_start(GTK_BOX(c->cartoes), cartaoDaConta(c, conta), FALSE, FALSE, 0);
    gtk_widget_show_all(c->cartoes);
  }
  bool dono = false;
  for (const auto& conta : contas) dono = dono || conta.papel() == "dono";
  // The report loads once, when it first shows.
  if (dono && !c->relatorio) {
    c->relatorio = RelatorioDeMensagens();
    gtk_box_pack_start(GTK_BOX(c->lugarDoRelatorio), c->relatorio, FALSE, FALSE, 0);
    gtk_widget_show_all(c->relatorio);
  }
  if (c->relatorio) gtk_widget_set_visible(c->relatorio, dono);
}

} // namespace equipe_da_caixa_detalhe

GtkWidget* ContasEEquipe(base::Ouvivel* aplicativo) {
  using namespace equipe_da_caixa_detalhe;
  auto c = std::make_shared<Contas>();
  c->aplicativo = aplicativo;
  c->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  nomear(c->raiz, "mensagens-contas-folha", tx("Contas e equipe"));
  g_object_set(c->raiz, "margin", 16, nullptr);
  GtkWidget* titulo = rotulo(tx("Contas e equipe"), "font-weight: 700; font-size: 1.3em;");
  gtk_widget_set_name(titulo, "mensagens-contas-titulo");
  gtk_box_pack_start(GTK_BOX(c->raiz), titulo, FALSE, FALSE, 0);
  c->encerrada = sessaoEncerrada();
  gtk_widget_set_no_show_all(c->encerrada, TRUE);
  gtk_box_pack_start(GTK_BOX(c->raiz), c->encerrada, FALSE, FALSE, 0);
  c->cartoes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(c->raiz), c->cartoes, FALSE, FALSE, 0);
  c->resto = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_box_pack_start(GTK_BOX(c->raiz), c->resto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c->resto), CanaisBot(), FALSE, FALSE, 0);
  std::weak_ptr<Contas> fraco = c;
  GtkWidget* meta = gtk_button_new_with_label(tx("Conectar Messenger e Instagram").c_str());
  nomear(meta, "mensagens-conectar-meta", tx("Conectar Messenger e Instagram"));
  gtk::aoClicar(meta, [fraco] {
    if (auto q = fraco.lock()) base::disparar(conectarMeta(q), "contas_e_equipe_meta");
  });
  gtk_box_pack_start(GTK_BOX(c->resto), meta, FALSE, FALSE, 0);
  GtkWidget* site = gtk_button_new_with_label(tx("Chat do site").c_str());
  nomear(site, "mensagens-chat-do-site", tx("Chat do site"));
  gtk::aoClicar(site, [fraco] {
    if (auto q = fraco.lock()) base::disparar(chatDoSite(q), "contas_e_equipe_chat_do_site");
  });
  gtk_box_pack_start(GTK_BOX(c->resto), site, FALSE, FALSE, 0);
  c->lugarDoRelatorio = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(c->resto), c->lugarDoRelatorio, FALSE, FALSE, 0);
  GtkWidget* nota = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(nota), gtk_image_new_from_icon_name("changes-prevent-symbolic", GTK_ICON_SIZE_MENU),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(nota),
                     rotulo(tx("As conversas ficam no seu aparelho e nos aparelhos de quem você autorizou. O Zerezi só "
                               "repassa, cifrado, e apaga assim que cada aparelho recebe (no máximo em 7 dias)."),
                            "opacity: 0.7; font-size: 0.9em;", true),
                     TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(c->resto), nota, FALSE, FALSE, 0);
  c->ouvintes.ouvir([fraco] {
    if (auto q = fraco.lock()) construirContas(q);
  }, aplicativo);
  g_object_set_data_full(G_OBJECT(c->raiz), "mensagens-estado", new std::shared_ptr<Contas>(c), [](gpointer d) {
    auto* s = static_cast<std::shared_ptr<Contas>*>(d);
    *(*s)->sessao.viva = false;
    (*s)->ouvintes.parar();
    delete s;
  });
  construirContas(c, true);
  return c->raiz;
}

void mostrarContasEEquipe(GtkWidget* contexto) {
  using namespace equipe_da_caixa_detalhe;
  (void)contexto;
  auto sessao = std::make_shared<SessaoDeMensagens>(MensagensApi::capturarSessao());
  largura::Construtor construtor = [sessao](std::function<void()>) -> GtkWidget* {
    if (sessao->conta().empty() || !sessao->atual()) return sessaoEncerrada();
    return ContasEEquipe();
  };
  largura::OpcoesDoPainelMostrado opcoes;
  opcoes.rolarConteudo = true;
  opcoes.nome = "mensagens-contas-painel";
  largura::mostrarPainel(construtor, std::move(opcoes));
}

} // namespace zerezi
