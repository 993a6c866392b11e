#include "ui/profile_page/profile_page.hpp"

#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "app/desktop/privacidade.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronia_de_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "app/perfil/regras_do_perfil.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/profile_page/estado_do_perfil.hpp"
#include "ui/provedores/publico/provider_page.hpp"
#include "ui/provedores/publico/seletor_de_provedor.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/uso/limites_de_uso.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

using nlohmann::json;

Perfil::Perfil(AppState& e, bool emb)
    : estado(e), embutida(emb), guarda([&e] {
        ContaEmUso u;
        if (const ProviderProfile* p = sincronizacaoDaConta(e).syncProvider()) {
          u.baseUrl = p->baseUrl;
          u.provedor = p->id();
        }
        if (sincronizacaoDaConta(e).conta) u.conta = sincronizacaoDaConta(e).conta->id;
        return u;
      }),
      atividade(std::make_unique<json>(json::object())) {}
Perfil::~Perfil() = default;

std::string& selecaoDaChave() {
  static std::string selecao = "CLIPBOARD";
  return selecao;
}

std::chrono::milliseconds& esperaParaLimparAChave() {
  static std::chrono::milliseconds espera{30000};
  return espera;
}

base::Tarefa<std::optional<ZiVidu>> clienteDoPerfil(AppState& estado) {
  const ProviderProfile* p = sincronizacaoDaConta(estado).syncProvider();
  if (!p) co_return std::nullopt;
  const std::string base = p->baseUrl;
  auto leitura = provedoresEMotores(estado).keyOf(p->id());
  std::string chave = co_await std::move(leitura);
  co_return ZiVidu(base, chave, std::chrono::seconds(20));
}

namespace {

// Reloads the page once a screen it opened is gone, when it is still shown.
std::function<void()> recarregarAoFechar(const PerfilPtr& p) {
  return [fraco = std::weak_ptr<Perfil>(p)] {
    if (auto q = fraco.lock(); q && q->vivo) base::disparar(carregarPerfil(q), "recarregar o perfil");
  };
}

} // namespace

void abrirSubpagina(const PerfilPtr& p, const std::string& id, std::function<GtkWidget*()> construtor) {
  Navegador* n = Navegador::raiz();
  if (n) abrirTela(id, construtor, *n, DestinoDoTrilho::ajustes, recarregarAoFechar(p));
}

namespace {

base::Tarefa<void> contar(PerfilPtr p) {
  auto leitura = nucleo(p->estado).db.stats(sincronizacaoDaConta(p->estado).contaDasConversas());
  EstatisticasDoBanco c = co_await std::move(leitura);
  if (!p->vivo) co_return;
  p->contagens = c;
  p->agendar();
}

GtkWidget* cabecaDaSecao(const std::string& texto) {
  GtkWidget* l = textoSimples(texto, "perfil-secao");
  gtk_widget_set_margin_top(l, 16);
  return l;
}

GtkWidget* filaDeNumeros(std::initializer_list<std::pair<std::string, std::string>> itens) {
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_set_homogeneous(GTK_BOX(fila), TRUE);
  for (const auto& [rotulo, valor] : itens) gtk_box_pack_start(GTK_BOX(fila), numero(rotulo, valor), TRUE, TRUE, 0);
  return fila;
}

void abaConta(const PerfilPtr& p, GtkWidget* lista) {
  AppState& e = p->estado;
  const ProviderProfile* sync = sincronizacaoDaConta(e).syncProvider();
  auto por = [&](GtkWidget* w) { gtk_box_pack_start(GTK_BOX(lista), w, FALSE, FALSE, 0); };
  por(sync ? cartaoSync(p) : cartaoLocal(p));
  por(cabecaDaSecao(t("NESTE APARELHO")));
  GtkWidget* fila = filaDeNumeros({{t("conversas"), std::to_string(p->contagens.conversas)},
                                   {t("mensagens"), std::to_string(p->contagens.mensagens)},
                                   {t("sincronizadas"), std::to_string(p->contagens.sincronizadas)}});
  gtk_widget_set_name(fila, "perfil-contagens");
  por(fila);
  if (sync && !p->atividade->empty()) por(cartaoAtividade(p));
  GtkWidget* vao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_size_request(vao, -1, 20);
  por(vao);
  // The memories page is not part of this window yet: the tile only informs.
  por(bloco("perfil-memoria", "dialog-information-symbolic", t("Memória"),
            perfil::subtituloDaMemoria(nucleo(e).store.memoriaAtiva(), nucleo(e).totalMemorias),
            PaginasDosAjustes::tem("memoria")
                ? std::function<void()>([p] { PaginasDosAjustes::abrir("memoria", p->estado, p->raiz); })
                : std::function<void()>()));
  por(bloco("perfil-provedores", "network-server-symbolic", t("Provedores"),
            perfil::subtituloDosProvedores(provedoresEMotores(e).providers.size()), [p] {
              std::weak_ptr<Perfil> fraco = p;
              showProviderPicker([fraco](const Preset* preset, const ProvedorLocalEncontrado* servidor) {
                auto q = fraco.lock();
                if (!preset || !q || !q->vivo) return;
                AppState* e = &q->estado;
                std::optional<ProvedorLocalEncontrado> achado;
                if (servidor) achado = *servidor;
                abrirSubpagina(q, "provedor-novo",
                               [e, preset, achado] { return ProviderPage(*e, preset, nullptr, {}, achado); });
              });
            }));
}

void abaPlano(const PerfilPtr& p, GtkWidget* lista) {
  auto por = [&](GtkWidget* w) { gtk_box_pack_start(GTK_BOX(lista), w, FALSE, FALSE, 0); };
  if (sincronizacaoDaConta(p->estado).conta) por(cartaoUso(p, *sincronizacaoDaConta(p->estado).conta));
  por(bloco("perfil-creditos", "wallet-symbolic", t("Créditos"),
            t("Saldo para continuar quando a cota do plano acabar"), [p] {
              AppState* e = &p->estado;
              abrirSubpagina(p, "creditos", [e] { return TelaDeCreditos(*e); });
            }));
}

void abaSeguranca(const PerfilPtr& p, GtkWidget* lista) {
  AppState& e = p->estado;
  const ProviderProfile* sync = sincronizacaoDaConta(e).syncProvider();
  const bool carregada = sincronizacaoDaConta(e).conta.has_value();
  auto por = [&](GtkWidget* w) { gtk_box_pack_start(GTK_BOX(lista), w, FALSE, FALSE, 0); };
  if (sync) {
    por(cartaoChave(p));
    GtkWidget* c = cartao("perfil-contas-conectadas");
    gtk_box_pack_start(GTK_BOX(c),
                       bloco("perfil-contas-titulo", "insert-link-symbolic", t("Contas conectadas"),
                             t("Use suas próprias contas e escolha mais de uma forma de entrar.")),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(c), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(c), linhaDoGoogle(p), FALSE, FALSE, 0);
    // The linked logins come from their own page, embedded; it follows the
    // account provider, so it is made afresh with each build.
    if (GtkWidget* logins = PaginasDosAjustes::criar("logins", e, true)) {
      gtk_widget_set_name(logins, ("logins-" + sync->id()).c_str());
      gtk_box_pack_start(GTK_BOX(c), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(c), logins, FALSE, FALSE, 0);
    }
    por(c);
  }
  if (sync && carregada) {
    por(bloco("perfil-recuperacao", "view-refresh-symbolic", t("E-mail de recuperação"),
              t("Como voltar para a sua conta se perder a senha"),
              [p] { PaginasDosAjustes::abrir("recuperacao", p->estado, p->raiz); }));
    por(bloco("perfil-aparelhos", "computer-symbolic", t("Aparelhos"), perfil::subtituloDosAparelhos(p->totalDeSessoes),
              PaginasDosAjustes::tem("sessoes")
                  ? std::function<void()>([p] { PaginasDosAjustes::abrir("sessoes", p->estado, p->raiz); })
                  : std::function<void()>()));
  }
  por(bloco("perfil-dados", "security-high-symbolic", t("Onde ficam seus dados"), Privacidade::curta(carregada)));
}

// The account watcher: a new owner or a change of whether an account is
// loaded drops the activity at once and reloads after the frame.
void acompanharConta(const PerfilPtr& p) {
  const std::string marcador = perfil::marcadorDaConta(sincronizacaoDaConta(p->estado).contaDasConversas(),
                                                       sincronizacaoDaConta(p->estado).conta.has_value());
  if (p->contaVista == marcador) return;
  const bool primeira = !p->contaVista;
  p->contaVista = marcador;
  if (primeira) return;
  *p->atividade = json::object();
  std::weak_ptr<Perfil> fraco = p;
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer d) -> gboolean {
        if (auto q = static_cast<std::weak_ptr<Perfil>*>(d)->lock(); q && q->vivo)
          base::disparar(carregarPerfil(q), "recarregar o perfil");
        return G_SOURCE_REMOVE;
      },
      new std::weak_ptr<Perfil>(fraco), [](gpointer d) { delete static_cast<std::weak_ptr<Perfil>*>(d); });
}

void acompanharSync(const PerfilPtr& p) {
  const int n = sincroniaDeConversas(p->estado).conversasBaixadas;
  if (n == p->baixadasVistas) return;
  p->baixadasVistas = n;
  // The recount runs after the frame; a failure leaves the counters as they were.
  base::disparar(
      [](PerfilPtr q) -> base::Tarefa<void> {
        co_await base::esperar(std::chrono::milliseconds(0));
        if (!q->vivo) co_return;
        auto conta = contar(q);
        co_await std::move(conta);
      }(p),
      "recontar as conversas");
}

} // namespace

void Perfil::agendar() {
  if (!vivo || idDaReconstrucao) return;
  idDaReconstrucao = g_idle_add(
      [](gpointer d) -> gboolean {
        auto* p = static_cast<Perfil*>(d);
        p->idDaReconstrucao = 0;
        p->reconstruir();
        return G_SOURCE_REMOVE;
      },
      this);
}

void Perfil::reconstruir() {
  if (!vivo) return;
  auto p = shared_from_this();
  acompanharConta(p);
  acompanharSync(p);
  gtk::esvaziar(cabecalho);
  gtk_box_pack_start(GTK_BOX(cabecalho), cabecalhoDoPerfil(p), FALSE, FALSE, 0);
  textoDaChave = nullptr;
  cartaoDaChave = nullptr;
  for (GtkWidget* l : listas) gtk::esvaziar(l);
  abaConta(p, listas[0]);
  abaPlano(p, listas[1]);
  abaSeguranca(p, listas[2]);
  gtk_widget_show_all(cabecalho);
  for (GtkWidget* l : listas) gtk_widget_show_all(l);
}

base::Tarefa<void> carregarPerfil(PerfilPtr p) {
  AppState& e = p->estado;
  try {
    auto conta = contar(p);
    co_await std::move(conta);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& erro) {
    // Without the local counts this pass stops here.
    g_debug("[perfil] nao contei as conversas: %s", erro.what());
    co_return;
  }
  if (!p->vivo) co_return;
  p->baixadasVistas = sincroniaDeConversas(e).conversasBaixadas;
  auto carga = sincronizacaoDaConta(e).carregarConta();
  co_await std::move(carga);
  if (!p->vivo) co_return;
  if (!sincronizacaoDaConta(e).syncProvider() || !sincronizacaoDaConta(e).conta) {
    p->totalDeSessoes.reset();
    p->agendar();
    co_return;
  }
  const InstantaneoDaConta conta = p->guarda.capturar();
  try {
    auto criar = clienteDoPerfil(e);
    if (auto cliente = co_await std::move(criar)) {
      auto pedido = cliente->atividade();
      json r = co_await std::move(pedido);
      if (p->vivo && r.is_object() && p->guarda.atual(conta)) *p->atividade = std::move(r);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
  }
  if (!p->vivo) co_return;
  try {
    auto criar = clienteDoPerfil(e);
    if (auto cliente = co_await std::move(criar)) {
      auto pedido = cliente->sessoes(nucleo(e).store.idAparelho());
      const json r = co_await std::move(pedido);
      const json* dados = r.is_object() ? &r["data"] : nullptr;
      if (p->vivo && dados && (dados->is_null() || dados->is_array()) && p->guarda.atual(conta))
        p->totalDeSessoes = dados->is_array() ? std::int64_t(dados->size()) : 0;
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
  }
  if (p->vivo) p->agendar();
}

GtkWidget* ProfilePage(AppState& estado, bool embutida) {
  auto p = std::make_shared<Perfil>(estado, embutida);
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  p->raiz = raiz;
  gtk_widget_set_name(raiz, "pagina-perfil");

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* titulo = textoSimples(t("Perfil"), "titulo");
  // Inside a framed surface the heading is a plain one.
  if (embutida)
    g_signal_connect(titulo, "map", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                       if (largura::embutidaComMoldura(w, true))
                         gtk_style_context_add_class(gtk_widget_get_style_context(w), "perfil-titulo-embutido");
                     }),
                     nullptr);
  gtk_widget_set_name(titulo, "perfil-titulo");
  gtk_widget_set_margin_start(titulo, 12);
  gtk_widget_set_margin_top(titulo, 10);
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);
  p->cabecalho = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(coluna), p->cabecalho, FALSE, FALSE, 0);

  p->abas = gtk_notebook_new();
  gtk_widget_set_name(p->abas, "perfil-abas");
  struct Aba {
    const char* nome;
    const char* icone;
    const char* titulo;
  };
  const Aba abas[] = {{"perfil-aba-conta", "avatar-default-symbolic", "Conta"},
                      {"perfil-aba-plano", "power-profile-performance-symbolic", "Plano"},
                      {"perfil-aba-seguranca", "security-high-symbolic", "Segurança"}};
  for (int i = 0; i < 3; ++i) {
    GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    gtk_widget_set_name(lista, abas[i].nome);
    gtk_widget_set_margin_top(lista, 8);
    gtk_widget_set_margin_bottom(lista, 32);
    gtk_widget_set_margin_start(lista, 12);
    gtk_widget_set_margin_end(lista, 12);
    p->listas[i] = lista;
    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(rolagem), lista);
    GtkWidget* rotulo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(rotulo), gtk_image_new_from_icon_name(abas[i].icone, GTK_ICON_SIZE_MENU), FALSE,
                       FALSE, 0);
    gtk_box_pack_start(GTK_BOX(rotulo), gtk_label_new(t(abas[i].titulo)), FALSE, FALSE, 0);
    gtk_widget_show_all(rotulo);
    gtk_notebook_append_page(GTK_NOTEBOOK(p->abas), rolagem, rotulo);
  }
  gtk_box_pack_start(GTK_BOX(coluna), p->abas, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), Miolo(coluna, 860), TRUE, TRUE, 0);

  g_object_set_data_full(G_OBJECT(raiz), "zerezi-perfil", new PerfilPtr(p),
                         [](gpointer d) { delete static_cast<PerfilPtr*>(d); });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* q = static_cast<Perfil*>(d);
                     if (!q->vivo) return;
                     q->vivo = false;
                     nucleo(q->estado).removerOuvinte(q->ouvinte);
                     if (q->idDaReconstrucao) g_source_remove(q->idDaReconstrucao);
                     q->idDaReconstrucao = 0;
                   }),
                   p.get());
  p->ouvinte = nucleo(estado).adicionarOuvinte([q = p.get()] { q->agendar(); });
  p->reconstruir();
  gtk_widget_show_all(raiz);
  base::disparar(carregarPerfil(p), "carregar o perfil");
  base::disparar(verGoogle(p), "ler o Google Workspace");
  return raiz;
}

void instalarPaginaDoPerfil() {
  PaginasDosAjustes::registrar("perfil", [](AppState& estado, bool embutida) { return ProfilePage(estado, embutida); });
}

} // namespace zerezi
