#include "ui/conta/logins_vinculados.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/json_campos.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "core/login_social/login_social.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/conta/login_social_ui.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"

namespace zerezi {

namespace {

struct Lista : std::enable_shared_from_this<Lista> {
  OpcoesDosLogins opcoes;
  std::optional<nlohmann::json> links; // none until the first read ends
  std::optional<std::string> ocupado;  // the provider being linked or unlinked
  bool vivo = true;
  GtkWidget* raiz = nullptr;
  GtkWidget* linhas = nullptr;

  bool vigente() const { return vivo && (!opcoes.vigente || opcoes.vigente()); }
  void desenhar();
  void aviso(const std::string& texto) {
    if (vivo) acoes::avisar(raiz, texto);
  }
};

using Ponteiro = std::shared_ptr<Lista>;

const nlohmann::json* entrada(const Lista& l, const std::string& provedor) {
  if (!l.links || !l.links->is_object()) return nullptr;
  auto it = l.links->find(provedor);
  return it != l.links->end() && it->is_object() ? &*it : nullptr;
}

bool vinculado(const Lista& l, const std::string& provedor) {
  const nlohmann::json* e = entrada(l, provedor);
  return e && base::campo::booleano(*e, "conectado", false);
}

base::Tarefa<void> ler(Ponteiro l) {
  nlohmann::json links = nlohmann::json::object();
  try {
    auto chave = l->opcoes.chave();
    std::string k = co_await std::move(chave);
    auto pedido = LoginSocial::vinculos(l->opcoes.base, std::move(k));
    links = co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // Unread links show every provider as not linked; linking stays possible.
    links = nlohmann::json::object();
  }
  if (!l->vigente()) co_return;
  l->links = std::move(links);
  l->desenhar();
}

base::Tarefa<void> vincular(Ponteiro l, std::string provedor) {
  l->ocupado = provedor;
  l->desenhar();
  std::optional<std::string> texto;
  try {
    auto autorizacao = LoginSocial::credencial(l->opcoes.base, provedor, abridorDoNavegador(), "link");
    CredencialSocial c = co_await std::move(autorizacao);
    auto chave = l->opcoes.chave();
    std::string k = co_await std::move(chave);
    auto pedido = LoginSocial::vincular(l->opcoes.base, std::move(k), std::move(c));
    nlohmann::json depois = co_await std::move(pedido);
    if (l->vigente()) l->links = std::move(depois);
    texto = LoginSocial::nomeDoProvedor(provedor) + " " + t("vinculado. Agora você pode entrar com ele.");
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    texto = textoDaFalha(std::current_exception());
  }
  if (!l->vivo) co_return;
  l->ocupado.reset();
  l->desenhar();
  if (l->vigente()) l->aviso(*texto);
}

base::Tarefa<void> desvincular(Ponteiro l, std::string provedor) {
  const std::string nome = LoginSocial::nomeDoProvedor(provedor);
  const std::string texto =
      provedor == "apple"
          ? std::string(t("Você deixa de entrar com a Apple nesta conta e o acesso do Zerezi ao seu Apple ID é revogado."))
          : std::string(t("Você deixa de entrar com")) + " " + nome + " " +
                t("nesta conta. Dá para vincular de novo depois.");
  auto pergunta = acoes::perguntar(l->raiz, "desvincular-dialogo", std::string(t("Desvincular")) + " " + nome + "?",
                                   texto, {{t("Desvincular"), "sim", true, true}});
  const std::optional<std::string> resposta = co_await std::move(pergunta);
  if (resposta != "sim" || !l->vigente() || l->ocupado) co_return;
  l->ocupado = provedor;
  l->desenhar();
  std::optional<std::string> aviso;
  try {
    auto chave = l->opcoes.chave();
    std::string k = co_await std::move(chave);
    auto pedido = LoginSocial::desvincular(l->opcoes.base, std::move(k), provedor);
    nlohmann::json depois = co_await std::move(pedido);
    if (l->vigente()) l->links = std::move(depois);
    aviso = nome + " " + t("desvinculado.");
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    aviso = textoDaFalha(std::current_exception());
  }
  if (!l->vivo) co_return;
  l->ocupado.reset();
  l->desenhar();
  if (l->vigente()) l->aviso(*aviso);
}

void Lista::desenhar() {
  if (!vivo) return;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(linhas));
  for (GList* f = filhos; f; f = f->next) gtk_widget_destroy(GTK_WIDGET(f->data));
  g_list_free(filhos);
  for (const std::string provedor : {"apple", "google", "facebook"}) {
    if (provedor == "apple" && !vinculado(*this, provedor)) continue;
    const std::string id = "login-vinculado-" + provedor;
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_widget_set_name(linha, id.c_str());
    gtk_container_set_border_width(GTK_CONTAINER(linha), 6);
    GtkWidget* icone = iconeProvedor(provedor);
    gtk_widget_set_size_request(icone, 28, -1);
    gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);

    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    GtkWidget* titulo =
        gtk_label_new((std::string(t("Entrar com")) + " " + LoginSocial::nomeDoProvedor(provedor)).c_str());
    gtk_label_set_xalign(GTK_LABEL(titulo), 0);
    gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
    std::string estado;
    if (!links) estado = "…";
    else if (!vinculado(*this, provedor)) estado = t("Não vinculado");
    else {
      estado = base::campo::formaDeTexto(*entrada(*this, provedor), "email");
      if (estado.empty()) estado = t("Vinculado");
    }
    GtkWidget* sub = gtk_label_new(estado.c_str());
    gtk_widget_set_name(sub, (id + "-estado").c_str());
    gtk_label_set_xalign(GTK_LABEL(sub), 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(sub), "dim-label");
    gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);

    if (!links || ocupado == provedor) {
      GtkWidget* giro = gtk_spinner_new();
      gtk_widget_set_name(giro, (id + "-giro").c_str());
      gtk_spinner_start(GTK_SPINNER(giro));
      gtk_box_pack_end(GTK_BOX(linha), giro, FALSE, FALSE, 0);
    } else {
      const bool ligado = vinculado(*this, provedor);
      GtkWidget* b = gtk_button_new_with_label(ligado ? t("Desvincular") : t("Vincular"));
      gtk_widget_set_name(b, (id + "-botao").c_str());
      gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
      gtk_widget_set_sensitive(b, !ocupado && (ligado || provedor != "apple"));
      Lista* dono = this;
      auto* alvo = new std::string(provedor);
      g_object_set_data_full(G_OBJECT(b), "zerezi-provedor", alvo, [](gpointer p) { delete static_cast<std::string*>(p); });
      g_object_set_data(G_OBJECT(b), "zerezi-ligado", GINT_TO_POINTER(ligado ? 1 : 0));
      g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                         auto* l = static_cast<Lista*>(d);
                         if (l->ocupado) return;
                         const std::string p = *static_cast<std::string*>(g_object_get_data(G_OBJECT(b), "zerezi-provedor"));
                         if (g_object_get_data(G_OBJECT(b), "zerezi-ligado"))
                           base::disparar(desvincular(l->shared_from_this(), p), "desvincular um login");
                         else
                           base::disparar(vincular(l->shared_from_this(), p), "vincular um login");
                       }),
                       dono);
      gtk_box_pack_end(GTK_BOX(linha), b, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(linhas), linha, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(linhas);
}

} // namespace

GtkWidget* LoginsVinculados(OpcoesDosLogins opcoes) {
  auto l = std::make_shared<Lista>();
  l->opcoes = std::move(opcoes);
  l->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(l->raiz, "logins-vinculados");
  l->linhas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(l->raiz), l->linhas, FALSE, FALSE, 0);
  g_object_set_data_full(G_OBJECT(l->raiz), "zerezi-lista", new Ponteiro(l),
                         [](gpointer p) { delete static_cast<Ponteiro*>(p); });
  g_signal_connect(l->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<Lista*>(d)->vivo = false; }),
                   l.get());
  l->desenhar();
  base::disparar(ler(l), "ler os logins vinculados");
  gtk_widget_show_all(l->raiz);
  return l->raiz;
}

GtkWidget* PaginaDeLoginsVinculados(AppState& estado, bool embutida) {
  GtkWidget* pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(pagina, "pagina-logins");
  gtk_container_set_border_width(GTK_CONTAINER(pagina), embutida ? 0 : 20);
  GtkWidget* titulo = gtk_label_new(t("Logins vinculados"));
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(pagina), titulo, FALSE, FALSE, 0);
  const ProviderProfile* perfil = sincronizacaoDaConta(estado).syncProvider();
  if (!perfil) {
    GtkWidget* nota = gtk_label_new(t("Entre na sua conta para ver os logins vinculados."));
    gtk_widget_set_name(nota, "pagina-logins-sem-conta");
    gtk_label_set_xalign(GTK_LABEL(nota), 0);
    gtk_box_pack_start(GTK_BOX(pagina), nota, FALSE, FALSE, 0);
    gtk_widget_show_all(pagina);
    return pagina;
  }
  // An answer for another account (signed out or switched meanwhile) is dropped.
  auto guarda = std::make_shared<ContextoDaContaApi>([&estado] {
    ContaEmUso c;
    if (const ProviderProfile* p = sincronizacaoDaConta(estado).syncProvider()) {
      c.baseUrl = p->baseUrl;
      c.provedor = p->id();
    }
    c.conta = sincronizacaoDaConta(estado).contaDasConversas();
    return c;
  });
  const InstantaneoDaConta instantaneo = guarda->capturar();
  OpcoesDosLogins o;
  o.base = perfil->baseUrl;
  o.chave = [&estado, id = perfil->id()]() -> base::Tarefa<std::string> {
    auto leitura = nucleo(estado).store.readKey(id);
    std::optional<std::string> k = co_await std::move(leitura);
    co_return k.value_or("");
  };
  o.vigente = [guarda, instantaneo] { return guarda->atual(instantaneo); };
  GtkWidget* lista = LoginsVinculados(std::move(o));
  gtk_box_pack_start(GTK_BOX(pagina), lista, FALSE, FALSE, 0);
  gtk_widget_show_all(pagina);
  return pagina;
}

void instalarPaginasDoLoginSocial() { PaginasDosAjustes::registrar("logins", PaginaDeLoginsVinculados); }

} // namespace zerezi
