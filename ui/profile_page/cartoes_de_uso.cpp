// The access-key card, the usage card and the activity card.
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/perfil/regras_do_perfil.hpp"
#include "base/json_campos.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"
#include "ui/profile_page/estado_do_perfil.hpp"
#include "ui/profile_page/profile_page.hpp"
#include "ui/uso/uso_page.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

namespace campo = base::campo;
using nlohmann::json;

void mostrarChave(Perfil& p) {
  if (!p.textoDaChave || !p.cartaoDaChave) return;
  if (!p.chave || p.chave->empty()) {
    gtk_widget_hide(p.cartaoDaChave);
    return;
  }
  const std::string texto = p.mostrarChave ? *p.chave : perfil::chaveMascarada(*p.chave);
  gtk_label_set_text(GTK_LABEL(p.textoDaChave), texto.c_str());
  gtk_widget_show(p.cartaoDaChave);
}

base::Tarefa<void> lerChave(PerfilPtr p, std::string id) {
  std::optional<std::string> lida;
  try {
    auto leitura = provedoresEMotores(p->estado).keyOf(id);
    lida = co_await std::move(leitura);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
  }
  if (!p->vivo) co_return;
  p->chave = lida;
  mostrarChave(*p);
}

// The key on the clipboard, while this program still holds it there.
struct CopiaDaChave {
  std::string chave;
  bool nossa = true;
  ~CopiaDaChave() { std::fill(chave.begin(), chave.end(), '\0'); }
};
using CopiaPtr = std::shared_ptr<CopiaDaChave>;

// Copies the key and takes it off the clipboard after a while, unless
// something else was copied over it meanwhile: the clipboard tells its owner
// when it is replaced, so nothing is compared and no late answer can wipe
// what the person copied after.
void copiarEDepoisLimpar(const std::string& chave) {
  auto copia = std::make_shared<CopiaDaChave>();
  copia->chave = chave;
  GtkTargetList* lista = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(lista, 0);
  int quantos = 0;
  GtkTargetEntry* alvos = gtk_target_table_new_from_list(lista, &quantos);
  gtk_target_list_unref(lista);
  GtkClipboard* area = gtk_clipboard_get(gdk_atom_intern(selecaoDaChave().c_str(), FALSE));
  const bool tomada = gtk_clipboard_set_with_data(
      area, alvos, static_cast<guint>(quantos),
      [](GtkClipboard*, GtkSelectionData* dados, guint, gpointer d) {
        const auto& c = *static_cast<CopiaPtr*>(d);
        gtk_selection_data_set_text(dados, c->chave.c_str(), static_cast<int>(c->chave.size()));
      },
      [](GtkClipboard*, gpointer d) {
        auto* c = static_cast<CopiaPtr*>(d);
        (*c)->nossa = false;
        delete c;
      },
      new CopiaPtr(copia));
  gtk_target_table_free(alvos, quantos);
  if (!tomada) return;
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(esperaParaLimparAChave().count()),
      [](gpointer d) -> gboolean {
        if ((*static_cast<CopiaPtr*>(d))->nossa)
          gtk_clipboard_clear(gtk_clipboard_get(gdk_atom_intern(selecaoDaChave().c_str(), FALSE)));
        return G_SOURCE_REMOVE;
      },
      new CopiaPtr(copia), [](gpointer d) { delete static_cast<CopiaPtr*>(d); });
}

GtkWidget* barra(std::int64_t limite, const std::string& titulo, const std::string& unidade, std::int64_t usado,
                 const char* nome) {
  const perfil::Barra b = perfil::barraDeUso(usado, limite);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(caixa, nome);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* t1 = textoSimples(titulo);
  gtk_label_set_line_wrap(GTK_LABEL(t1), FALSE);
  gtk_label_set_ellipsize(GTK_LABEL(t1), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(topo), t1, TRUE, TRUE, 0);
  GtkWidget* pct = textoSimples(std::to_string(b.porcento) + "%", b.alta ? "perfil-erro" : "dim-label");
  gtk_widget_set_name(pct, (std::string(nome) + "-porcento").c_str());
  gtk_box_pack_start(GTK_BOX(topo), pct, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), topo, FALSE, FALSE, 0);
  GtkWidget* progresso = gtk_progress_bar_new();
  gtk_widget_set_name(progresso, (std::string(nome) + "-progresso").c_str());
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progresso), b.fracao);
  gtk_style_context_add_class(gtk_widget_get_style_context(progresso), "perfil-barra");
  if (b.alta) gtk_style_context_add_class(gtk_widget_get_style_context(progresso), "perfil-barra-alta");
  gtk_box_pack_start(GTK_BOX(caixa), progresso, FALSE, FALSE, 0);
  GtkWidget* numeros = textoSimples(std::to_string(usado) + " " + t("de") + " " + std::to_string(limite) + " " + unidade,
                                    "dim-label");
  gtk_widget_set_name(numeros, (std::string(nome) + "-numeros").c_str());
  gtk_box_pack_start(GTK_BOX(caixa), numeros, FALSE, FALSE, 0);
  return caixa;
}

} // namespace

GtkWidget* cartaoChave(const PerfilPtr& p) {
  const ProviderProfile* sync = sincronizacaoDaConta(p->estado).syncProvider();
  if (!sync) return nullptr;
  std::weak_ptr<Perfil> fraco = p;
  GtkWidget* c = cartao("perfil-cartao-chave");
  gtk_widget_set_no_show_all(c, TRUE);
  gtk_box_pack_start(GTK_BOX(c), tituloDoCartao("dialog-password-symbolic", t("Sua chave de acesso")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c),
                     textoSimples(t("A mesma chave vale em qualquer app compatível com OpenAI. Não precisa entrar no Zerezi na web para pegar."), "dim-label"),
                     FALSE, FALSE, 0);
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* texto = gtk_label_new("");
  gtk_widget_set_name(texto, "perfil-chave");
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(texto), PANGO_ELLIPSIZE_MIDDLE);
  gtk_style_context_add_class(gtk_widget_get_style_context(texto), "perfil-chave");
  gtk_box_pack_start(GTK_BOX(fila), texto, TRUE, TRUE, 0);
  GtkWidget* olho = gtk::botaoDeIcone(p->mostrarChave ? "view-conceal-symbolic" : "view-reveal-symbolic",
                                      "perfil-chave-olho", t(p->mostrarChave ? "Esconder" : "Mostrar"));
  gtk::aoClicar(olho, [fraco] {
    auto q = fraco.lock();
    if (!q || !q->vivo) return;
    q->mostrarChave = !q->mostrarChave;
    q->agendar();
  });
  gtk_box_pack_start(GTK_BOX(fila), olho, FALSE, FALSE, 0);
  GtkWidget* copiar = gtk::botaoDeIcone("edit-copy-symbolic", "perfil-chave-copiar", t("Copiar"));
  gtk::aoClicar(copiar, [fraco] {
    auto q = fraco.lock();
    if (!q || !q->vivo || !q->chave || q->chave->empty()) return;
    // The whole key, never the masked text.
    copiarEDepoisLimpar(*q->chave);
    avisar(q, t("Chave copiada"));
  });
  gtk_box_pack_start(GTK_BOX(fila), copiar, FALSE, FALSE, 0);
  gtk_widget_show_all(fila);
  gtk_box_pack_start(GTK_BOX(c), fila, FALSE, FALSE, 0);
  p->textoDaChave = texto;
  p->cartaoDaChave = c;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(c));
  for (GList* l = filhos; l; l = l->next) gtk_widget_show_all(GTK_WIDGET(l->data));
  g_list_free(filhos);
  // The previous read stands until this one answers.
  mostrarChave(*p);
  base::disparar(lerChave(p, sync->id()), "ler a chave da conta");
  return c;
}

GtkWidget* cartaoUso(const PerfilPtr& p, const ZuAccount& conta) {
  GtkWidget* c = cartao("perfil-cartao-uso");
  gtk_box_set_spacing(GTK_BOX(c), 12);
  GtkWidget* topo = tituloDoCartao("power-profile-performance-symbolic", t("Seu uso"));
  GtkWidget* detalhe = gtk::botaoDeIcone("external-link-symbolic", "perfil-uso-detalhe", t("Ver detalhe"));
  gtk::aoClicar(detalhe, [fraco = std::weak_ptr<Perfil>(p)] {
    if (auto q = fraco.lock(); q && q->vivo) {
      AppState* e = &q->estado;
      abrirSubpagina(q, "ajustes-uso", [e] { return UsoPage::criar(*e); });
    }
  });
  gtk_box_pack_end(GTK_BOX(topo), detalhe, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c), topo, FALSE, FALSE, 0);
  if (conta.ilimitado) {
    GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_name(fila, "perfil-uso-ilimitado");
    gtk_box_pack_start(GTK_BOX(fila), gtk_label_new("\u221E"), FALSE, FALSE, 0);
    GtkWidget* texto = textoSimples(perfil::rotuloDoPlano(conta) == "Administrador"
                                        ? t("Sem limite de respostas. Você é admin da casa.")
                                        : t("Sem limite de respostas. Seu plano não tem teto diário."));
    gtk_widget_set_name(texto, "perfil-uso-ilimitado-texto");
    gtk_box_pack_start(GTK_BOX(fila), texto, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(c), fila, FALSE, FALSE, 0);
  } else {
    gtk_box_pack_start(GTK_BOX(c), barra(conta.limiteMensagens, t("Hoje"), t("respostas"), conta.mensagens, "perfil-uso-hoje"),
                       FALSE, FALSE, 0);
    if (conta.limiteSemana > 0)
      gtk_box_pack_start(GTK_BOX(c),
                         barra(conta.limiteSemana, t("Últimos 7 dias"), t("respostas"), conta.semana, "perfil-uso-semana"),
                         FALSE, FALSE, 0);
  }
  if (conta.limiteExterno > 0)
    gtk_box_pack_start(GTK_BOX(c),
                       barra(conta.limiteExterno, t("Fora do app (sua chave em outros programas)"), t("chamadas"),
                             conta.chamadasExternas, "perfil-uso-fora"),
                       FALSE, FALSE, 0);
  return c;
}

GtkWidget* cartaoAtividade(const PerfilPtr& p) {
  const json& a = *p->atividade;
  GtkWidget* c = cartao("perfil-cartao-atividade");
  GtkWidget* topo = tituloDoCartao("utilities-system-monitor-symbolic", t("Sua atividade"));
  const bool online = campo::booleano(a, "online", false);
  GtkWidget* estado = gtk_label_new(nullptr);
  gtk_widget_set_name(estado, "perfil-atividade-online");
  const std::string marca = std::string("<span foreground=\"#16A34A\">\u25CF</span> ") + (online ? "online" : "offline");
  gtk_label_set_markup(GTK_LABEL(estado), marca.c_str());
  gtk_box_pack_end(GTK_BOX(topo), estado, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c), topo, FALSE, FALSE, 0);
  auto textoDe = [&](const char* chave) {
    const json* v = campo::membro(a, chave);
    return v && !v->is_null() ? campo::comoTexto(*v) : std::string("0");
  };
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_set_homogeneous(GTK_BOX(fila), TRUE);
  gtk_box_pack_start(GTK_BOX(fila), numero(t("tempo online"), perfil::tempoOnline(a)), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(fila), numero(t("tokens hoje"), textoDe("tokens_hoje")), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(fila), numero(t("aparelhos online"), textoDe("aparelhos_online")), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(c), fila, FALSE, FALSE, 0);
  const auto modelos = perfil::nomesDaAtividade(a, "modelos", "modelo", 3);
  if (!modelos.empty()) {
    GtkWidget* l = textoSimples(std::string(t("Modelos mais usados")) + ": " + perfil::juntar(modelos, " \u00B7 "));
    gtk_widget_set_name(l, "perfil-atividade-modelos");
    gtk_box_pack_start(GTK_BOX(c), l, FALSE, FALSE, 0);
  }
  const auto linguagens = perfil::nomesDaAtividade(a, "linguagens", "linguagem", 4);
  if (!linguagens.empty()) {
    GtkWidget* l = textoSimples(std::string(t("Linguagens")) + ": " + perfil::juntar(linguagens, " \u00B7 "));
    gtk_widget_set_name(l, "perfil-atividade-linguagens");
    gtk_box_pack_start(GTK_BOX(c), l, FALSE, FALSE, 0);
  }
  return c;
}

} // namespace zerezi
