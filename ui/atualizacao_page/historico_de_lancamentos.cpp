// The release history of the update page and the panel of a release's
// detailed notes.
#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>

#include "base/fluxo.hpp"
#include "base/texto.hpp"
#include "llm/transportes/registry.hpp"
#include "textos/idioma.hpp"
#include "ui/atualizacao_page/atualizacao_page_privado.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::atualizacao_page {

namespace {

std::string palavraDaPlataforma(const std::string& plataforma) {
  std::string p = plataforma;
  std::transform(p.begin(), p.end(), p.begin(), [](unsigned char c) { return std::tolower(c); });
  if (p == "windows") return "Windows";
  if (p == "linux" || p.empty()) return "Linux";
  if (p == "macos") return "macOS";
  if (p == "android") return "Android";
  return plataforma;
}

GtkWidget* botao(const char* nome, const std::string& texto, bool ativo, std::function<void()> f) {
  GtkWidget* b = gtk_button_new_with_label(texto.c_str());
  gtk_widget_set_name(b, nome);
  gtk_widget_set_sensitive(b, ativo);
  gtk::aoClicar(b, std::move(f));
  return b;
}

GtkWidget* etiqueta(const char* nome, const std::string& texto) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_widget_set_valign(l, GTK_ALIGN_CENTER);
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "lancamento-etiqueta");
  return l;
}

GtkWidget* carregandoHistorico() {
  GtkWidget* c = cartao("historico-carregando", nullptr);
  GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* giro = gtk_spinner_new();
  gtk_spinner_start(GTK_SPINNER(giro));
  gtk_box_pack_start(GTK_BOX(l), giro, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(l), rotulo("historico-carregando-texto", t("Carregando lançamentos..."), "dim-label"),
                     TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(c), l);
  return c;
}

GtkWidget* sanfona(const std::shared_ptr<Estado>& e, const LancamentoZerezi& l, const std::string& plataforma) {
  const bool instalada = registry::buildCompletoDoApp() == l.versionCode;
  const std::string palavra = palavraDaPlataforma(plataforma);
  const std::string base = "lancamento-" + std::to_string(l.versionCode);
  const std::string chave = base + "-" + plataforma;

  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* icone = gtk_image_new_from_icon_name(instalada ? "emblem-ok-symbolic" : "software-update-available-symbolic",
                                                  GTK_ICON_SIZE_LARGE_TOOLBAR);
  GtkStyleContext* si = gtk_widget_get_style_context(icone);
  gtk_style_context_add_class(si, "lancamento-icone");
  if (instalada) gtk_style_context_add_class(si, "instalada");
  gtk_box_pack_start(GTK_BOX(cabeca), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  const std::string nome = "Zerezi " + l.versionName;
  gtk_box_pack_start(GTK_BOX(linha), titulo((base + "-titulo").c_str(), nome), FALSE, FALSE, 0);
  if (instalada) gtk_box_pack_start(GTK_BOX(linha), etiqueta((base + "-etiqueta").c_str(), t("Instalada")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), linha, FALSE, FALSE, 0);
  const std::string data = formatarDataLancamento(l.quando);
  gtk_box_pack_start(GTK_BOX(textos), rotulo((base + "-data").c_str(), data + "  • " + palavra, "dim-label"), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabeca), textos, TRUE, TRUE, 0);

  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_margin_top(corpo, 8);
  gtk_box_pack_start(GTK_BOX(corpo), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), titulo((base + "-o-que-mudou").c_str(), t("O que mudou")), FALSE, FALSE, 0);
  GtkWidget* notas = rotulo((base + "-notas").c_str(), l.notas.empty() ? std::string(t("Sem notas nesta versão.")) : l.notas);
  gtk_label_set_selectable(GTK_LABEL(notas), TRUE);
  gtk_box_pack_start(GTK_BOX(corpo), notas, FALSE, FALSE, 0);
  if (!l.detalhes.empty()) {
    const std::string complemento = data + " · " + palavra;
    GtkWidget* mais = botao((base + "-ver-mais").c_str(), t("Ver mais"), true, [l, complemento] {
      abrirDetalhesAtualizacao(l.detalhes, l.notas, l.versionName, complemento);
    });
    gtk_widget_set_halign(mais, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(corpo), mais, FALSE, FALSE, 0);
  }

  GtkWidget* sanfona = gtk_expander_new(nullptr);
  gtk_widget_set_name(sanfona, base.c_str());
  gtk_expander_set_label_widget(GTK_EXPANDER(sanfona), cabeca);
  gtk_expander_set_label_fill(GTK_EXPANDER(sanfona), TRUE);
  gtk_container_add(GTK_CONTAINER(sanfona), corpo);
  atk_object_set_name(gtk_widget_get_accessible(sanfona), nome.c_str());
  gtk_expander_set_expanded(GTK_EXPANDER(sanfona), e->abertos[chave]);
  struct Lembrar {
    std::weak_ptr<Estado> e;
    std::string chave;
  };
  g_signal_connect_data(
      sanfona, "notify::expanded", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer d) {
        auto* l = static_cast<Lembrar*>(d);
        if (auto e = l->e.lock()) e->abertos[l->chave] = gtk_expander_get_expanded(GTK_EXPANDER(o));
      }),
      new Lembrar{e, chave}, [](gpointer d, GClosure*) { delete static_cast<Lembrar*>(d); }, GConnectFlags(0));
  GtkWidget* c = cartao((base + "-cartao").c_str(), nullptr);
  gtk_container_add(GTK_CONTAINER(c), sanfona);
  return c;
}

GtkWidget* paginacao(const std::shared_ptr<Estado>& e) {
  const auto& p = e->paginaCarregada;
  const int numero = static_cast<int>(p ? p->pagina : e->pagina);
  const int paginas = static_cast<int>(p ? std::max<std::int64_t>(p->totalPaginas, 1) : 1);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_halign(linha, GTK_ALIGN_CENTER);
  std::weak_ptr<Estado> fraco = e;
  gtk_box_pack_start(GTK_BOX(linha), botao("historico-anterior", t("Anterior"), numero > 1 && !e->carregando, [fraco, numero] {
                       if (auto e = fraco.lock()) carregarHistorico(e, numero - 1);
                     }),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha),
                     rotulo("historico-pagina", std::string(t("Página")) + " " + std::to_string(numero) + " " +
                                                    t("de") + " " + std::to_string(paginas)),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha),
                     botao("historico-proxima", t("Próxima"), numero < paginas && !e->carregando, [fraco, numero] {
                       if (auto e = fraco.lock()) carregarHistorico(e, numero + 1);
                     }),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linha, FALSE, FALSE, 0);
  GtkWidget* total = rotulo("historico-total",
                            std::to_string(p ? p->total : 0) + " " + t("lançamentos") + " · " +
                                std::to_string(p ? p->porPagina : 0) + " " + t("por página"),
                            "dim-label");
  gtk_label_set_xalign(GTK_LABEL(total), 0.5);
  gtk_box_pack_start(GTK_BOX(coluna), total, FALSE, FALSE, 0);
  return coluna;
}

base::Tarefa<void> carregar(std::shared_ptr<Estado> e, int n, int geracao) {
  std::optional<PaginaHistoricoAtualizacoes> lida;
  try {
    if (!e->fonte.carregar) throw std::runtime_error("sem fonte do histórico");
    auto pedido = e->fonte.carregar(n);
    lida = co_await std::move(pedido);
  } catch (const std::exception&) {
    lida.reset();
  }
  // Closed, or a newer load started meanwhile.
  if (!e->aberta || e->geracao != geracao) co_return;
  e->carregando = false;
  if (lida) {
    e->pagina = static_cast<int>(lida->pagina);
    e->paginaCarregada = std::move(lida);
  } else {
    e->erroDoHistorico = t("Não foi possível carregar o histórico de lançamentos.");
  }
  montarHistorico(e);
}

// "Fechar" and Escape close the panel.
GtkWidget* detalhes(const std::vector<SecaoDetalhesLancamento>& secoes, const std::string& notas,
                    const std::string& versao, const std::optional<std::string>& complemento,
                    std::function<void()> fechar) {
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(raiz, "detalhes-atualizacao");
  gtk_style_context_add_class(gtk_widget_get_style_context(raiz), "detalhes-atualizacao");
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_pack_start(GTK_BOX(cabeca), gtk_image_new_from_icon_name("software-update-available-symbolic", GTK_ICON_SIZE_DND),
                     FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textos), titulo("detalhes-titulo", t("Detalhes da atualização")), FALSE, FALSE, 0);
  std::string sub = "Zerezi " + versao;
  if (complemento) sub += " · " + *complemento;
  gtk_box_pack_start(GTK_BOX(textos), rotulo("detalhes-versao", sub, "dim-label"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabeca), textos, TRUE, TRUE, 0);
  GtkWidget* x = gtk::botaoDeIcone("window-close-symbolic", "detalhes-fechar", t("Fechar"));
  gtk_widget_set_valign(x, GTK_ALIGN_START);
  gtk::aoClicar(x, fechar);
  gtk_box_pack_start(GTK_BOX(cabeca), x, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), cabeca, FALSE, FALSE, 0);

  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_box_pack_start(GTK_BOX(corpo), titulo("detalhes-resumo", t("Resumo")), FALSE, FALSE, 0);
  const std::string n = base::aparar(notas);
  GtkWidget* resumo = rotulo("detalhes-notas", n.empty() ? std::string(t("Sem notas nesta versão.")) : n);
  gtk_label_set_selectable(GTK_LABEL(resumo), TRUE);
  gtk_box_pack_start(GTK_BOX(corpo), resumo, FALSE, FALSE, 0);
  for (std::size_t i = 0; i < secoes.size(); ++i) {
    const auto& s = secoes[i];
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_set_name(caixa, ("detalhes-secao-" + std::to_string(i)).c_str());
    GtkStyleContext* sc = gtk_widget_get_style_context(caixa);
    gtk_style_context_add_class(sc, "detalhes-secao");
    gtk_style_context_add_class(sc, ("secao-cor-" + std::to_string(i % 4)).c_str());
    GtkWidget* tt = rotulo("detalhes-secao-titulo", s.titulo, "detalhes-secao-titulo");
    gtk_label_set_selectable(GTK_LABEL(tt), TRUE);
    gtk_box_pack_start(GTK_BOX(caixa), tt, FALSE, FALSE, 0);
    for (const auto& item : s.itens) {
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
      GtkWidget* bala = gtk_label_new("●");
      gtk_style_context_add_class(gtk_widget_get_style_context(bala), "bala");
      gtk_widget_set_valign(bala, GTK_ALIGN_START);
      gtk_box_pack_start(GTK_BOX(linha), bala, FALSE, FALSE, 0);
      GtkWidget* texto = rotulo("detalhes-item", item);
      gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
      gtk_box_pack_start(GTK_BOX(linha), texto, TRUE, TRUE, 0);
      gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(corpo), caixa, FALSE, FALSE, 0);
  }
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), corpo);
  gtk_box_pack_start(GTK_BOX(raiz), rolagem, TRUE, TRUE, 0);
  gtk_widget_show_all(raiz);
  return raiz;
}

} // namespace

void montarHistorico(const std::shared_ptr<Estado>& e) {
  GtkWidget* h = e->historico;
  gtk::esvaziar(h);
  gtk_box_pack_start(GTK_BOX(h), titulo("historico-titulo", t("Histórico de lançamentos")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(h),
                     rotulo("historico-subtitulo", t("Abra uma versão para ver quando ela saiu e tudo o que mudou."),
                            "dim-label"),
                     FALSE, FALSE, 0);
  if (e->carregando) {
    gtk_box_pack_start(GTK_BOX(h), carregandoHistorico(), FALSE, FALSE, 0);
  } else if (e->erroDoHistorico) {
    GtkWidget* c = cartao("historico-erro", nullptr);
    GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_box_pack_start(GTK_BOX(l), gtk_image_new_from_icon_name("network-offline-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(l), rotulo("historico-erro-texto", *e->erroDoHistorico), TRUE, TRUE, 0);
    const int n = static_cast<int>(e->paginaCarregada ? e->paginaCarregada->pagina : e->pagina);
    std::weak_ptr<Estado> fraco = e;
    GtkWidget* de_novo = botao("historico-tentar", t("Tentar novamente"), true, [fraco, n] {
      if (auto e = fraco.lock()) carregarHistorico(e, n);
    });
    gtk_widget_set_valign(de_novo, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(l), de_novo, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(c), l);
    gtk_box_pack_start(GTK_BOX(h), c, FALSE, FALSE, 0);
  } else if (e->paginaCarregada && !e->paginaCarregada->versoes.empty()) {
    for (const auto& l : e->paginaCarregada->versoes)
      gtk_box_pack_start(GTK_BOX(h), sanfona(e, l, e->paginaCarregada->plataforma), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(h), paginacao(e), FALSE, FALSE, 0);
  } else {
    gtk_box_pack_start(GTK_BOX(h), rotulo("historico-vazio", t("Nenhum lançamento publicado ainda."), "dim-label"), FALSE,
                       FALSE, 0);
  }
  gtk_widget_show_all(h);
}

void carregarHistorico(const std::shared_ptr<Estado>& e, int n) {
  if (!e->aberta || n < 1) return;
  e->pagina = n;
  e->carregando = true;
  e->erroDoHistorico.reset();
  const int geracao = ++e->geracao;
  montarHistorico(e);
  base::disparar(carregar(e, n, geracao), "carregar o histórico de lançamentos");
}

void abrirDetalhesAtualizacao(const std::vector<SecaoDetalhesLancamento>& secoes, const std::string& notas,
                              const std::string& versao, const std::optional<std::string>& complemento) {
  largura::mostrarPainel(
      [secoes, notas, versao, complemento](std::function<void()> fechar) {
        return detalhes(secoes, notas, versao, complemento, std::move(fechar));
      },
      {.rolarConteudo = false, .nome = "painel-detalhes-atualizacao", .corDeFundo = 0x00000000u});
}

} // namespace zerezi::atualizacao_page
