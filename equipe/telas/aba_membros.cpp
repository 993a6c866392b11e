#include <gtk/gtk.h>

#include <chrono>

#include "base/texto.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/aba_membros_privado.hpp"
#include "equipe/telas/membros_da_equipe.hpp"
#include "textos/idioma.hpp"
#include "ui/equipe/foto_da_pessoa.hpp"
#include "ui/menus/largura.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace aba_membros {

using nlohmann::json;

namespace aba_membros_detalhe {

// Rows drawn at once; the rest follow while idle, a few milliseconds at a
// time, so a large team shows its first screenful at once and the window
// keeps answering while the rest arrives.
constexpr std::size_t kLinhasDeUmaVez = 40;
constexpr gint64 kFatiaDoLote = 4000; // µs
// Rows go in blocks: a new sibling restyles its siblings, and thousands of
// them in one box would make every addition cost the whole list.
constexpr std::size_t kLinhasPorBloco = 50;

std::string nomeDe(const json& m) { return campoDoMembro(m, "nome"); }

bool proprioDe(const json& m) {
  const std::string eu = EquipeEstado::instance().contaAtual();
  return !eu.empty() && campoDoMembro(m, "user_id") == eu;
}

// The centre of `w` in its window's coordinates; the origin without a box.
largura::Ponto centroDe(GtkWidget* w) {
  GtkWidget* topo = w ? gtk_widget_get_toplevel(w) : nullptr;
  const int l = w ? gtk_widget_get_allocated_width(w) : 0;
  const int a = w ? gtk_widget_get_allocated_height(w) : 0;
  int x = 0, y = 0;
  if (!topo || l <= 1 || a <= 1 || !gtk_widget_translate_coordinates(w, topo, l / 2, a / 2, &x, &y)) return {};
  return {double(x), double(y)};
}

bool janelaEstreitaDe(GtkWidget* w) {
  GtkWidget* topo = w ? gtk_widget_get_toplevel(w) : nullptr;
  if (!topo || !GTK_IS_WINDOW(topo)) return false;
  return largura::janelaEstreita(gtk_widget_get_allocated_width(topo));
}

void trocar(GtkWidget* caixa, GtkWidget*& velho, GtkWidget* novo, int posicao) {
  if (velho) gtk_widget_destroy(velho);
  velho = novo;
  if (!novo) return;
  gtk_box_pack_start(GTK_BOX(caixa), novo, FALSE, TRUE, 0);
  gtk_box_reorder_child(GTK_BOX(caixa), novo, posicao);
  gtk_widget_show_all(novo);
}

base::Tarefa<void> acaoMembro(std::shared_ptr<Estado> e, json m, std::string acao);

base::Tarefa<void> menuDoMembro(std::shared_ptr<Estado> e, json m, largura::Ponto ponto) {
  if (!e->vivo()) co_return;
  const auto conta = EquipeApi::guarda().capturar();
  const json* d = e->detalhe->detalhe();
  SecaoDoMenu<std::string> secao{.titulo = nomeDe(m)};
  for (auto& a : acoesDoMembro(d ? *d : json::object(), m, proprioDe(m)))
    secao.itens.push_back(
        {.rotulo = a.rotulo, .icone = a.icone, .valor = a.valor, .perigo = a.perigo, .chave = a.chave});
  std::vector<SecaoDoMenu<std::string>> secoes;
  secoes.push_back(std::move(secao));
  auto menu = menuComSecoes<std::string>(e->raiz, ponto, std::move(secoes));
  auto escolha = co_await std::move(menu);
  if (!escolha || !EquipeApi::guarda().atual(conta) || !e->vivo()) co_return;
  auto acao = acaoMembro(e, std::move(m), *escolha);
  co_await std::move(acao);
}

base::Tarefa<void> escolherPapel(std::shared_ptr<Estado> e, json m, GtkWidget* botao) {
  const auto conta = EquipeApi::guarda().capturar();
  const std::string papel = campoDoMembro(m, "papel");
  const std::string id = campoDoMembro(m, "user_id");
  SecaoDoMenu<std::string> secao;
  secao.itens.push_back(
      {.rotulo = t("Admin"), .valor = "admin", .marcado = papel == "admin", .chave = "membro-papel-" + id + "-admin"});
  secao.itens.push_back({.rotulo = t("Membro"),
                         .valor = "membro",
                         .marcado = papel == "membro",
                         .chave = "membro-papel-" + id + "-membro"});
  std::vector<SecaoDoMenu<std::string>> secoes;
  secoes.push_back(std::move(secao));
  auto menu = menuNoControle<std::string>(botao, std::move(secoes));
  auto escolha = co_await std::move(menu);
  if (!escolha || !EquipeApi::guarda().atual(conta) || !e->vivo()) co_return;
  auto acao = acaoMembro(e, std::move(m), *escolha);
  co_await std::move(acao);
}

base::Tarefa<void> acaoMembro(std::shared_ptr<Estado> e, json m, std::string acao) {
  const std::string id = campoDoMembro(m, "user_id");
  const std::string nome = nomeDe(m);
  const std::string membroPath = caminhoCodificado({e->equipeId, "membros", id});
  if (acao == "copiar-nome" || acao == "copiar-email") {
    copiar(e->raiz, acao == "copiar-nome" ? nome : campoDoMembro(m, "email"));
  } else if (acao == "admin" || acao == "membro") {
    const std::string ok = nome + " " + t(acao == "admin" ? "agora é admin." : "agora é membro.");
    auto f = e->detalhe->fazer("PATCH", membroPath, {{"papel", acao}}, ok);
    co_await std::move(f);
  } else if (acao == "remover") {
    const auto conta = EquipeApi::guarda().capturar();
    auto pergunta = confirmarNaEquipe(e->raiz, std::string(t("Remover")) + " " + nome + "?",
                                      t("A pessoa perde o acesso na hora. O que ela escreveu fica; as conversas de IA "
                                        "dela passam para o dono da equipe."),
                                      t("Remover"), EstiloDaConfirmacao::perigo);
    if (!co_await std::move(pergunta) || !EquipeApi::guarda().atual(conta) || !e->vivo()) co_return;
    auto f = fazerERecarregar(e, "DELETE", membroPath, nullptr, {});
    co_await std::move(f);
  } else if (acao == "transferir") {
    const auto conta = EquipeApi::guarda().capturar();
    const std::string texto = std::string(t("Essa pessoa vira a dona da equipe e você passa a admin.")) + " \"" +
                              t("A equipe paga") + "\" " + t("é desligado.");
    auto pergunta = confirmarNaEquipe(e->raiz, std::string(t("Passar a posse para")) + " " + nome + "?", texto,
                                      t("Passar a posse"));
    if (!co_await std::move(pergunta) || !EquipeApi::guarda().atual(conta) || !e->vivo()) co_return;
    auto f = e->detalhe->fazer("POST", caminhoCodificado({e->equipeId, "transferir"}), {{"user_id", id}});
    co_await std::move(f);
  } else if (acao == "bloquear" || acao == "desbloquear") {
    const bool bloquear = acao == "bloquear";
    auto f = e->detalhe->fazer("POST", "/bloqueio", {{"user_id", id}, {"bloquear", bloquear}},
                               bloquear ? t("Pessoa bloqueada.") : std::string());
    co_await std::move(f);
  } else if (acao == "direta") {
    if (e->conversaDireta) e->conversaDireta(e->raiz, id);
  }
}

void abrirMenu(const std::shared_ptr<Estado>& e, const json& m, largura::Ponto ponto) {
  base::disparar(menuDoMembro(e, m, ponto), "menu do membro da equipe");
}

// What a row's signals need: the tab (weakly, the row may outlive neither)
// and the member as drawn.
struct Alvo {
  std::weak_ptr<Estado> e;
  json membro;
  gint64 pressionadoEm = 0;
  largura::Ponto toque;
};

Alvo* alvoDe(gpointer d) { return static_cast<Alvo*>(d); }

void guardarAlvo(GtkWidget* w, Alvo* a) {
  g_object_set_data_full(G_OBJECT(w), "zerezi-alvo-do-membro", a, [](gpointer d) { delete static_cast<Alvo*>(d); });
}

// A tap opens the menu where the pointer went down; a long press has its own
// trigger, so a release after one does not open a second menu.
void aoPressionar(GtkGestureMultiPress* g, gint, gdouble x, gdouble y, gpointer d) {
  auto* a = alvoDe(d);
  a->pressionadoEm = g_get_monotonic_time();
  GtkWidget* w = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(g));
  GtkWidget* topo = gtk_widget_get_toplevel(w);
  int tx = 0, ty = 0;
  if (gtk_widget_translate_coordinates(w, topo, int(x), int(y), &tx, &ty))
    a->toque = {double(tx), double(ty)};
  else
    a->toque = {};
}

void aoSoltar(GtkGestureMultiPress*, gint, gdouble, gdouble, gpointer d) {
  auto* a = alvoDe(d);
  if (g_get_monotonic_time() - a->pressionadoEm > 450 * 1000) return;
  auto e = a->e.lock();
  if (!e || !e->vivo()) return;
  const largura::Ponto p = a->toque == largura::Ponto{} ? centroDe(e->raiz) : a->toque;
  abrirMenu(e, a->membro, p);
}

gboolean teclaDaLinha(GtkWidget* w, GdkEventKey* k, gpointer d) {
  if (k->keyval != GDK_KEY_Return && k->keyval != GDK_KEY_KP_Enter && k->keyval != GDK_KEY_space) return FALSE;
  auto e = alvoDe(d)->e.lock();
  if (!e || !e->vivo()) return FALSE;
  abrirMenu(e, alvoDe(d)->membro, centroDe(w));
  return TRUE;
}

GtkWidget* rotuloDoStatus(const json& m) {
  const auto s = statusDoMembro(m);
  GtkWidget* l = rotuloMudo(s.texto, 2);
  gtk_widget_set_name(l, "membro-status");
  if (s.online) {
    char* verde = g_markup_escape_text(s.texto.substr(0, s.inicio).c_str(), -1);
    char* resto = g_markup_escape_text(s.texto.substr(s.inicio).c_str(), -1);
    const std::string marcacao =
        std::string("<span foreground=\"#16A34A\" weight=\"600\">") + verde + "</span>" + resto;
    gtk_label_set_markup(GTK_LABEL(l), marcacao.c_str());
    g_free(verde);
    g_free(resto);
  }
  return l;
}

GtkWidget* etiquetaDaLinha(const std::shared_ptr<Estado>& e, const json& m, bool proprio) {
  const std::string papel = campoDoMembro(m, "papel");
  const bool escolhe = e->dono() && !proprio && papel != "dono";
  if (!escolhe) return EtiquetaDoPapel(papel, false);
  const std::string id = campoDoMembro(m, "user_id");
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, ("membro-papel-" + id).c_str());
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  classeDaEquipe(b, "equipe-botao-liso");
  gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
  gtk_container_add(GTK_CONTAINER(b), EtiquetaDoPapel(papel, true));
  gtk_widget_set_tooltip_text(b, t("Mudar o papel"));
  atk_object_set_name(gtk_widget_get_accessible(b),
                      (std::string(t("Mudar o papel")) + ": " + rotuloDoPapelDaEquipe(papel)).c_str());
  auto* a = new Alvo{e, m};
  guardarAlvo(b, a);
  g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                     auto e = alvoDe(d)->e.lock();
                     if (e && e->vivo())
                       base::disparar(escolherPapel(e, alvoDe(d)->membro, GTK_WIDGET(b)), "papel do membro da equipe");
                   }),
                   a);
  return b;
}

GtkWidget* linhaDoMembro(const std::shared_ptr<Estado>& e, const json& m) {
  const bool proprio = proprioDe(m);
  const std::string id = campoDoMembro(m, "user_id");
  const std::string nome = nomeDe(m);
  const std::string email = campoDoMembro(m, "email");

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_margin_top(linha, 8);
  gtk_widget_set_margin_bottom(linha, 8);
  OpcoesDaFoto foto{.nome = nome,
                    .foto = campoDoMembro(m, "foto"),
                    .semente = id,
                    .tamanho = 44,
                    .online = m.value("online", false) == true};
  GtkWidget* avatar = FotoDaPessoa(foto);
  gtk_widget_set_valign(avatar, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(linha), avatar, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  GtkWidget* cima = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* rotuloNome = gtk_label_new(nullptr);
  gtk_label_set_text(GTK_LABEL(rotuloNome), (proprio ? nome + " (" + t("você") + ")" : nome).c_str());
  gtk_label_set_xalign(GTK_LABEL(rotuloNome), 0);
  gtk_label_set_ellipsize(GTK_LABEL(rotuloNome), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(rotuloNome), TRUE);
  gtk_widget_set_name(rotuloNome, "membro-nome");
  classeDaEquipe(rotuloNome, "equipe-nome");
  gtk_box_pack_start(GTK_BOX(cima), rotuloNome, FALSE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(cima), etiquetaDaLinha(e, m, proprio), FALSE, FALSE, 0);
  const json* d = e->detalhe->detalhe();
  if (d && bloqueadoNaEquipe(*d, id)) {
    GtkWidget* bloqueio = gtk_image_new_from_icon_name("action-unavailable-symbolic", GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(bloqueio), 14);
    classeDaEquipe(bloqueio, "equipe-perigo");
    gtk_widget_set_name(bloqueio, "membro-bloqueado");
    gtk_widget_set_tooltip_text(bloqueio, t("Bloqueado"));
    atk_object_set_name(gtk_widget_get_accessible(bloqueio), t("Bloqueado"));
    gtk_box_pack_start(GTK_BOX(cima), bloqueio, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(textos), cima, FALSE, FALSE, 0);
  if (!email.empty()) {
    GtkWidget* rotuloEmail = rotuloMudo(email, 1);
    gtk_widget_set_name(rotuloEmail, "membro-email");
    gtk_box_pack_start(GTK_BOX(textos), rotuloEmail, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(textos), rotuloDoStatus(m), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);

  if (proprio) {
    GtkWidget* vazio = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_size_request(vazio, 48, -1);
    gtk_box_pack_start(GTK_BOX(linha), vazio, FALSE, FALSE, 0);
  } else {
    GtkWidget* mais = gtk::botaoDeIcone("view-more-symbolic", ("membro-mais-" + id).c_str(), t("Mais opções"));
    gtk_widget_set_valign(mais, GTK_ALIGN_CENTER);
    auto* a = new Alvo{e, m};
    guardarAlvo(mais, a);
    g_signal_connect(mais, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                       auto e = alvoDe(d)->e.lock();
                       if (e && e->vivo()) abrirMenu(e, alvoDe(d)->membro, centroDe(GTK_WIDGET(b)));
                     }),
                     a);
    gtk_box_pack_start(GTK_BOX(linha), mais, FALSE, FALSE, 0);
  }

  std::weak_ptr<Estado> fraco = e;
  GtkWidget* caixa = largura::ComMenuDeContexto::criar(
      [fraco, m](largura::Ponto p) {
        if (auto e = fraco.lock(); e && e->vivo()) abrirMenu(e, m, p);
      },
      linha);
  gtk_widget_set_name(caixa, ("equipe-membro-" + id).c_str());
  atk_object_set_name(gtk_widget_get_accessible(caixa), nome.c_str());
  auto* a = new Alvo{e, m};
  guardarAlvo(caixa, a);
  GtkGesture* toque = gtk_gesture_multi_press_new(caixa);
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(toque), GDK_BUTTON_PRIMARY);
  g_object_set_data_full(G_OBJECT(caixa), "zerezi-toque-do-membro", toque, g_object_unref);
  g_signal_connect(toque, "pressed", G_CALLBACK(aoPressionar), a);
  g_signal_connect(toque, "released", G_CALLBACK(aoSoltar), a);
  g_signal_connect(caixa, "key-press-event", G_CALLBACK(teclaDaLinha), a);
  return caixa;
}

// The row of pendentes[proximo].
void adicionarLinha(Estado& e, const std::shared_ptr<Estado>& forte) {
  const std::size_t i = e.proximo;
  if (i % kLinhasPorBloco == 0) {
    // Each block is a window of its own: the rows' own windows (avatars,
    // buttons) then live among a block's few siblings, not among thousands.
    GtkWidget* janela = gtk_event_box_new();
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(janela), TRUE);
    e.bloco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(janela), e.bloco);
    gtk_box_pack_start(GTK_BOX(e.lista), janela, FALSE, FALSE, 0);
    gtk_widget_show_all(janela);
  }
  if (i > 0) {
    GtkWidget* d = divisoria();
    gtk_box_pack_start(GTK_BOX(e.bloco), d, FALSE, FALSE, 0);
    gtk_widget_show(d);
  }
  GtkWidget* l = linhaDoMembro(forte, e.pendentes[i]);
  gtk_box_pack_start(GTK_BOX(e.bloco), l, FALSE, FALSE, 0);
  gtk_widget_show_all(l);
}

gboolean preencherLote(gpointer d) {
  auto e = static_cast<std::weak_ptr<Estado>*>(d)->lock();
  if (!e || !e->vivo() || !e->lista) return G_SOURCE_REMOVE;
  const gint64 fim = g_get_monotonic_time() + kFatiaDoLote;
  while (e->proximo < e->pendentes.size() && g_get_monotonic_time() < fim) {
    adicionarLinha(*e, e);
    ++e->proximo;
  }
  if (e->proximo < e->pendentes.size()) return G_SOURCE_CONTINUE;
  e->preenchimento = 0;
  e->pendentes.clear();
  return G_SOURCE_REMOVE;
}

void pararPreenchimento(Estado& e) {
  if (e.preenchimento) g_source_remove(e.preenchimento);
  e.preenchimento = 0;
  e.pendentes.clear();
  e.proximo = 0;
}

void desenharLista(Estado& e) {
  if (!e.lista) return;
  pararPreenchimento(e);
  gtk::esvaziar(e.lista);
  auto forte = e.shared_from_this();
  for (const auto& m : e.detalhe->membros())
    if (membroNaBusca(m, e.busca)) e.pendentes.push_back(m);
  const std::size_t agora = std::min(e.pendentes.size(), kLinhasDeUmaVez);
  for (; e.proximo < agora; ++e.proximo) adicionarLinha(e, forte);
  if (e.proximo < e.pendentes.size())
    e.preenchimento = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, preencherLote, new std::weak_ptr<Estado>(forte),
                                      [](gpointer d) { delete static_cast<std::weak_ptr<Estado>*>(d); });
  else
    e.pendentes.clear();
}

GtkWidget* campoDeBusca(Estado& e) {
  if (e.campoDeBusca) {
    if (GtkWidget* pai = gtk_widget_get_parent(e.campoDeBusca))
      gtk_container_remove(GTK_CONTAINER(pai), e.campoDeBusca);
    return e.campoDeBusca;
  }
  GtkWidget* c = gtk_search_entry_new();
  gtk_widget_set_name(c, "equipe-busca-membros");
  gtk_entry_set_placeholder_text(GTK_ENTRY(c), t("Buscar por nome ou e-mail"));
  atk_object_set_name(gtk_widget_get_accessible(c), t("Buscar por nome ou e-mail"));
  gtk_widget_set_margin_top(c, 8);
  gtk_widget_set_margin_bottom(c, 4);
  g_signal_connect(c, "changed", G_CALLBACK(+[](GtkEditable* ed, gpointer d) {
                     auto* e = static_cast<Estado*>(d);
                     e->busca = gtk_entry_get_text(GTK_ENTRY(ed));
                     if (e->vivo()) desenharLista(*e);
                   }),
                   &e);
  e.campoDeBusca = GTK_WIDGET(g_object_ref_sink(c));
  return c;
}

void desenharNumeros(Estado& e) {
  const auto membros = e.detalhe->membros();
  std::int64_t online = 0;
  for (const auto& m : membros) online += m.value("online", false) == true ? 1 : 0;
  std::vector<GtkWidget*> tiles;
  tiles.push_back(NumeroDaEquipe(std::to_string(membros.size()), t(membros.size() == 1 ? "membro" : "membros"),
                                 "system-users-symbolic"));
  tiles.push_back(NumeroDaEquipe(std::to_string(online), t("online agora"), "media-record-symbolic", "#16A34A"));
  if (e.admin())
    tiles.push_back(
        NumeroDaEquipe(std::to_string(e.convites.size()), t("convites pendentes"), "mail-unread-symbolic", "#0D9488"));
  GtkWidget* f = fileira(tiles, 10);
  gtk_widget_set_name(f, "equipe-numeros");
  trocar(e.corpo, e.numeros, f, 0);
}

void desenharMembros(Estado& e) {
  const auto total = e.detalhe->membros().size();
  std::vector<GtkWidget*> filhos;
  if (e.admin()) filhos.push_back(BotoesDeConvite(e.shared_from_this()));
  const bool tinhaFoco = e.campoDeBusca && gtk_widget_has_focus(e.campoDeBusca);
  // The field is kept across redraws: take it out before its card goes.
  GtkWidget* busca = total > 6 ? campoDeBusca(e) : nullptr;
  if (!busca && e.campoDeBusca) {
    if (GtkWidget* pai = gtk_widget_get_parent(e.campoDeBusca))
      gtk_container_remove(GTK_CONTAINER(pai), e.campoDeBusca);
  }
  if (busca) filhos.push_back(busca);
  if (e.lista) pararPreenchimento(e);
  e.lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(e.lista, "equipe-lista-membros");
  filhos.push_back(e.lista);
  GtkWidget* cartao = CartaoDeSecao::criar(
      {.icone = "system-users-symbolic",
       .titulo = std::string(t("Membros")) + " · " + std::to_string(total),
       .subtitulo = std::string(e.admin() ? t("Toque no papel para mudar. Botão direito ou toque longo em alguém "
                                              "abre as ações.")
                                          : t("Quem faz parte desta equipe.")),
       .filhos = filhos});
  gtk_widget_set_name(cartao, "equipe-cartao-membros");
  trocar(e.corpo, e.cartaoMembros, cartao, 1);
  desenharLista(e);
  if (busca && tinhaFoco) gtk_entry_grab_focus_without_selecting(GTK_ENTRY(busca));
}

void desenharConvites(Estado& e) {
  GtkWidget* c = e.admin() ? CartaoDeConvites(e.shared_from_this()) : nullptr;
  trocar(e.corpo, e.cartaoConvites, c, 2);
}

gboolean redesenharConvitesDepois(gpointer d) {
  auto e = static_cast<std::weak_ptr<Estado>*>(d)->lock();
  if (e && e->vivo() && e->detalhe->detalhe()) desenharConvites(*e);
  return G_SOURCE_REMOVE;
}

// The invitations' controls follow the window across 600.
void aoAlocar(GtkWidget* w, GdkRectangle*, gpointer d) {
  auto* e = static_cast<Estado*>(d);
  const bool estreita = janelaEstreitaDe(w);
  if (estreita == e->estreita) return;
  e->estreita = estreita;
  if (!e->vivo() || !e->detalhe->detalhe() || !e->admin()) return;
  g_idle_add_full(G_PRIORITY_HIGH_IDLE, redesenharConvitesDepois, new std::weak_ptr<Estado>(e->weak_from_this()),
                  [](gpointer d) { delete static_cast<std::weak_ptr<Estado>*>(d); });
}

} // namespace aba_membros_detalhe

using namespace aba_membros_detalhe;

GtkWidget* rotuloMudo(const std::string& texto, int linhas) {
  GtkWidget* l = gtk_label_new(nullptr);
  gtk_label_set_text(GTK_LABEL(l), texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  if (linhas == 1) {
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
    gtk_label_set_single_line_mode(GTK_LABEL(l), TRUE);
  } else {
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    if (linhas > 1) {
      gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
      gtk_label_set_lines(GTK_LABEL(l), linhas);
    }
  }
  classeDaEquipe(l, "equipe-mudo");
  return l;
}

Estado::~Estado() {
  if (preenchimento) g_source_remove(preenchimento);
  if (campoDeBusca) {
    g_signal_handlers_disconnect_by_data(campoDeBusca, this);
    g_object_unref(campoDeBusca);
  }
}

void copiar(GtkWidget* contexto, const std::string& texto) {
  if (!contexto) return;
  GtkClipboard* c = gtk_widget_get_clipboard(contexto, GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(c, texto.c_str(), int(texto.size()));
}

GtkWidget* fileira(const std::vector<GtkWidget*>& filhos, int espaco) {
  GtkWidget* f = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(f), GTK_SELECTION_NONE);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(f), FALSE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(f), guint(espaco));
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(f), guint(espaco));
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(f), 12);
  for (GtkWidget* w : filhos) {
    GtkWidget* filho = gtk_flow_box_child_new();
    // The controls inside take the focus, not the cell around them.
    gtk_widget_set_can_focus(filho, FALSE);
    gtk_container_add(GTK_CONTAINER(filho), w);
    gtk_container_add(GTK_CONTAINER(f), filho);
  }
  return f;
}

GtkWidget* divisoria() {
  GtkWidget* s = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_margin_start(s, 74);
  classeDaEquipe(s, "equipe-divisoria");
  return s;
}

void redesenhar(Estado& e) {
  if (!e.vivo()) return;
  if (!e.detalhe->detalhe()) {
    gtk_stack_set_visible_child_name(GTK_STACK(e.raiz), "carregando");
    return;
  }
  e.estreita = janelaEstreitaDe(e.raiz);
  desenharNumeros(e);
  desenharMembros(e);
  desenharConvites(e);
  // A spinner ticks on every frame even out of sight, and restyles the tab.
  gtk_spinner_stop(GTK_SPINNER(e.espera));
  gtk_stack_set_visible_child_name(GTK_STACK(e.raiz), "conteudo");
}

base::Tarefa<void> carregar(std::shared_ptr<Estado> e) {
  auto detalhe = e->detalhe->carregarDetalhe();
  co_await std::move(detalhe);
  if (!e->vivo() || !e->admin()) co_return;
  const auto conta = EquipeApi::guarda().capturar();
  json resposta;
  try {
    auto pedido = EquipeApi::pedir("GET", caminhoCodificado({e->equipeId, "convites"}));
    resposta = co_await std::move(pedido);
  } catch (...) {
    // The list is a help for admins: a failure keeps the one on screen.
    co_return;
  }
  if (!EquipeApi::guarda().atual(conta) || !e->vivo()) co_return;
  std::vector<json> convites;
  if (auto d = resposta.find("data"); d != resposta.end() && d->is_array())
    for (const auto& c : *d)
      if (c.is_object()) convites.push_back(c);
  e->convites = std::move(convites);
  if (!e->detalhe->detalhe()) co_return;
  desenharNumeros(*e);
  desenharConvites(*e);
}

base::Tarefa<void> fazerERecarregar(std::shared_ptr<Estado> e, std::string metodo, std::string caminho, json corpo,
                                    std::string ok) {
  auto f = e->detalhe->fazer(std::move(metodo), std::move(caminho), std::move(corpo), std::move(ok));
  if (!co_await std::move(f) || !e->vivo()) co_return;
  auto c = carregar(e);
  co_await std::move(c);
}

} // namespace aba_membros

GtkWidget* AbaMembrosDaEquipe(const ResumoEquipe& equipe, ConversaDireta conversaDireta) {
  using namespace aba_membros;
  auto e = std::make_shared<Estado>();
  e->equipeId = equipe.id;
  e->conversaDireta = std::move(conversaDireta);

  GtkWidget* raiz = gtk_stack_new();
  gtk_widget_set_name(raiz, "equipe-aba-membros");
  e->raiz = raiz;
  GtkWidget* espera = e->espera = gtk_spinner_new();
  gtk_widget_set_name(espera, "equipe-membros-carregando");
  gtk_widget_set_halign(espera, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(espera, GTK_ALIGN_CENTER);
  gtk_widget_set_size_request(espera, 32, 32);
  gtk_spinner_start(GTK_SPINNER(espera));
  atk_object_set_name(gtk_widget_get_accessible(espera), t("Carregando"));
  gtk_stack_add_named(GTK_STACK(raiz), espera, "carregando");

  e->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 16);
  std::weak_ptr<Estado> fraco = e;
  GtkWidget* centro = CentroDaEquipe({e->corpo}, [fraco]() -> base::Tarefa<void> {
    if (auto e = fraco.lock()) {
      auto c = carregar(e);
      co_await std::move(c);
    }
  });
  gtk_stack_add_named(GTK_STACK(raiz), centro, "conteudo");

  e->detalhe = std::make_shared<DetalheDaEquipe>(raiz, equipe.id, [fraco] {
    if (auto e = fraco.lock()) redesenhar(*e);
  });
  g_signal_connect(raiz, "size-allocate", G_CALLBACK(aba_membros_detalhe::aoAlocar), e.get());
  // The first load waits for the tab to be shown.
  g_signal_connect(raiz, "map", G_CALLBACK(+[](GtkWidget* w, gpointer d) {
                     auto* e = static_cast<Estado*>(d);
                     if (e->carregouUmaVez) return;
                     e->carregouUmaVez = true;
                     base::disparar(carregar(e->shared_from_this()), "membros da equipe");
                     (void)w;
                   }),
                   e.get());
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-aba-membros", new std::shared_ptr<Estado>(e),
                         [](gpointer d) { delete static_cast<std::shared_ptr<Estado>*>(d); });
  gtk_widget_show_all(raiz);
  gtk_stack_set_visible_child_name(GTK_STACK(raiz), "carregando");
  return raiz;
}

} // namespace zerezi
