#include "ui/admin_ui/pagina_admin_minima.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace pagina_admin_minima_detalhe {

using nlohmann::json;

struct Pagina {
  explicit Pagina(PaginaAdminMinima d) : def(std::move(d)) {}
  PaginaAdminMinima def;
  int carga = 0; // only the latest load draws
  GtkWidget* raiz = nullptr;
  GtkWidget* atualizar = nullptr;
  GtkWidget* giro = nullptr;
  GtkWidget* erro = nullptr;
  GtkWidget* tentar = nullptr;
  GtkWidget* resumo = nullptr;
};

void mostrar(Pagina& p, bool carregando, const std::string& erro, const std::string& resumo) {
  gtk_widget_set_sensitive(p.atualizar, !carregando);
  gtk_widget_set_visible(p.giro, carregando);
  if (carregando)
    gtk_spinner_start(GTK_SPINNER(p.giro));
  else
    gtk_spinner_stop(GTK_SPINNER(p.giro));
  gtk::definirTexto(p.erro, erro);
  gtk_widget_set_visible(p.erro, !carregando && !erro.empty());
  gtk_widget_set_visible(p.tentar, !carregando && !erro.empty());
  gtk::definirTexto(p.resumo, resumo);
  gtk_widget_set_visible(p.resumo, !carregando && erro.empty());
}

base::Tarefa<void> carregar(std::shared_ptr<Pagina> p) {
  WidgetVivo vivo(p->raiz);
  const int minha = ++p->carga;
  ContextoDaContaApi guarda;
  const auto antes = guarda.capturar();
  mostrar(*p, true, {}, {});
  std::optional<json> resposta;
  std::string falha;
  try {
    auto pedido = p->def.carregar();
    resposta = co_await std::move(pedido);
  } catch (const std::exception& x) {
    falha = base::semPrefixoDeExcecao(x.what());
  }
  const bool mesmaConta = guarda.atual(antes);
  if (!vivo || minha != p->carga) co_return;
  if (!mesmaConta) {
    // Another account's reply is never shown: ask again for the one signed in now.
    base::disparar(carregar(p), p->def.tarefa);
    co_return;
  }
  if (resposta)
    mostrar(*p, false, {}, p->def.resumir(*resposta));
  else
    mostrar(*p, false, falha, {});
}

base::Tarefa<json> pedirAoCliente(AppState& estado, std::function<base::Tarefa<json>(const ZiVidu&)> pedido) {
  // A fresh client each time: the key may have changed since the last load.
  auto leitura = sincronizacaoDaConta(estado).clienteDaConta();
  std::optional<ZiVidu> cliente = co_await std::move(leitura);
  if (!cliente) throw std::runtime_error(t("Entre na sua conta Zerezi."));
  auto tarefa = pedido(*cliente);
  co_return co_await std::move(tarefa);
}

} // namespace pagina_admin_minima_detalhe

std::function<base::Tarefa<nlohmann::json>()>
pedirComClienteDaConta(AppState& estado, std::function<base::Tarefa<nlohmann::json>(const ZiVidu&)> pedido) {
  return [&estado, pedido = std::move(pedido)] { return pagina_admin_minima_detalhe::pedirAoCliente(estado, pedido); };
}

std::size_t mapasDaLista(const nlohmann::json& r, const char* chave) {
  if (!r.is_object() || !r.contains(chave) || !r[chave].is_array()) return 0;
  std::size_t n = 0;
  for (const nlohmann::json& item : r[chave]) n += item.is_object();
  return n;
}

GtkWidget* barraDeTituloAdmin(const char* titulo, const std::string& nomeDoTitulo, const std::string& nomeDoAtualizar,
                              GtkWidget** atualizar) {
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(barra), 12);
  GtkWidget* rotulo = gtk_label_new(titulo);
  if (!nomeDoTitulo.empty()) gtk_widget_set_name(rotulo, nomeDoTitulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(rotulo), "titulo");
  gtk_box_pack_start(GTK_BOX(barra), rotulo, TRUE, TRUE, 0);
  *atualizar = gtk::botaoDeIcone("view-refresh-symbolic", nomeDoAtualizar.c_str(), t("Atualizar"));
  gtk_box_pack_end(GTK_BOX(barra), *atualizar, FALSE, FALSE, 0);
  return barra;
}

GtkWidget* paginaAdminMinima(PaginaAdminMinima def) {
  using namespace pagina_admin_minima_detalhe;
  auto p = std::make_shared<Pagina>(std::move(def));
  const std::string& nome = p->def.nome;
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->raiz, nome.c_str());

  GtkWidget* barra =
      barraDeTituloAdmin(p->def.titulo.c_str(), nome + "-titulo", nome + "-atualizar", &p->atualizar);
  gtk_box_pack_start(GTK_BOX(p->raiz), barra, FALSE, FALSE, 0);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);
  p->giro = gtk_spinner_new();
  gtk_widget_set_name(p->giro, (nome + "-carregando").c_str());
  gtk_widget_set_size_request(p->giro, 32, 32);
  gtk_widget_set_no_show_all(p->giro, TRUE);
  atk_object_set_name(gtk_widget_get_accessible(p->giro), t("Carregando..."));
  gtk_box_pack_start(GTK_BOX(coluna), p->giro, FALSE, FALSE, 0);
  p->erro = gtk_label_new("");
  gtk_widget_set_name(p->erro, (nome + "-erro").c_str());
  gtk_label_set_line_wrap(GTK_LABEL(p->erro), TRUE);
  gtk_label_set_selectable(GTK_LABEL(p->erro), TRUE);
  gtk_widget_set_no_show_all(p->erro, TRUE);
  estiloLocal(p->erro, "color: @error_color;");
  gtk_box_pack_start(GTK_BOX(coluna), p->erro, FALSE, FALSE, 0);
  p->tentar = gtk_button_new_with_label(t("Tentar novamente"));
  gtk_widget_set_name(p->tentar, (nome + "-tentar").c_str());
  gtk_widget_set_halign(p->tentar, GTK_ALIGN_CENTER);
  gtk_widget_set_no_show_all(p->tentar, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), p->tentar, FALSE, FALSE, 0);
  p->resumo = gtk_label_new("");
  gtk_widget_set_name(p->resumo, (nome + "-resumo").c_str());
  gtk_label_set_xalign(GTK_LABEL(p->resumo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(p->resumo), TRUE);
  gtk_widget_set_no_show_all(p->resumo, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), p->resumo, FALSE, FALSE, 0);
  GtkWidget* miolo = Miolo(coluna, p->def.largura);
  gtk_widget_set_vexpand(miolo, TRUE);
  gtk_box_pack_start(GTK_BOX(p->raiz), miolo, TRUE, TRUE, 0);

  std::weak_ptr<Pagina> fraca = p;
  auto recarregar = [fraca] {
    if (auto p = fraca.lock()) base::disparar(carregar(p), p->def.tarefa);
  };
  gtk::aoClicar(p->atualizar, recarregar);
  gtk::aoClicar(p->tentar, recarregar);
  g_object_set_data_full(G_OBJECT(p->raiz), nome.c_str(), new std::shared_ptr<Pagina>(p),
                         [](gpointer d) { delete static_cast<std::shared_ptr<Pagina>*>(d); });
  gtk_widget_show_all(p->raiz);
  base::disparar(carregar(p), p->def.tarefa);
  return p->raiz;
}

} // namespace zerezi
