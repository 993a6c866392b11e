// The project's tests: the last run, coverage, running a test or a file.
#include "ui/projeto_painel/projeto_painel_privado.hpp"

#include <gtk/gtk.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/numeros.hpp"
#include "base/texto.hpp"
#include "core/area_trabalho/cobertura_lcov.hpp"
#include "core/governanca/conclusao/leitor_resultado_testes.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"
#include "core/inteligencia/mapa_do_projeto.hpp"
#include "core/tarefas/tarefas.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::projeto_painel {

namespace {

std::string umaCasa(double v) { return base::decimalFixo(v, 1); }

} // namespace

GtkWidget* rotuloDosTestes(const std::string& texto, const char* nome, bool apagado) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  if (apagado) gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  return l;
}

// The newest task of the conversation that ran in the project's folder.
std::optional<zerezi::Tarefa> PainelDoProjeto::ultimaExecucao(const Projeto& p) const {
  if (campos.conversaId.empty()) return std::nullopt;
  const auto normal = [](const std::string& c) {
    return std::filesystem::path(base::aparar(c)).lexically_normal().string();
  };
  for (const auto& t : Tarefas::instance().daConversa(campos.conversaId))
    if (!base::aparar(t.pasta).empty() && normal(t.pasta) == normal(p.caminho)) return t;
  return std::nullopt;
}

// The coverage of coverage/lcov.info when it belongs to the last run.
std::vector<CoberturaArquivo> PainelDoProjeto::coberturaDe(const Projeto& p, const std::optional<zerezi::Tarefa>& execucao) const {
  try {
    const std::filesystem::path arquivo = std::filesystem::path(p.caminho) / "coverage" / "lcov.info";
    if (!std::filesystem::is_regular_file(arquivo)) return {};
    struct stat st{};
    if (::stat(arquivo.c_str(), &st) != 0) return {};
    const std::int64_t modificado = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
    const std::int64_t agora =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    if (!campos.conversaId.empty()) {
      if (!execucao) return {};
      // The task keeps its last output on the monotonic clock: that is when it ended.
      std::optional<std::int64_t> fim;
      if (!execucao->ativa())
        fim = execucao->ultimaSaida ? agora - (g_get_monotonic_time() - *execucao->ultimaSaida) / 1000 : execucao->criadaEm;
      if (!area_trabalho::coberturaDaExecucao(modificado, execucao->criadaEm, fim, agora)) return {};
    }
    if (std::filesystem::file_size(arquivo) > area_trabalho::kMaiorArquivoLcov) return {};
    std::ifstream f(arquivo, std::ios::binary);
    const std::string texto((std::istreambuf_iterator<char>(f)), {});
    return LeitorLcov::analisar(texto);
  } catch (const std::exception&) {
    return {};
  }
}

base::Tarefa<void> PainelDoProjeto::abrirTestesProjeto() {
  auto p = projeto();
  if (!p || p->onde != OndeMora::local) co_return;
  VivoDoPainel vivo{this};
  std::shared_ptr<const MapaDoProjeto> mapa;
  try {
    auto mapear = InteligenciaProjeto::instance().mapear(*p);
    mapa = co_await std::move(mapear);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = semPrefixoDeErro(e.what())});
    co_return;
  }
  if (!vivo.naTela() || !mapa) co_return;
  const auto execucao = ultimaExecucao(*p);
  const auto cobertura = coberturaDe(*p, execucao);
  largura::Construtor construtor = [this, mapa, execucao, cobertura, proj = *p](std::function<void()> fechar) {
    return painelDeTestes(proj, *mapa, execucao, cobertura, fechar);
  };
  largura::OpcoesDoPainel opcoes{.largura = 600, .altura = 620, .nome = "painel-testes"};
  largura::abrirPainel(construtor, opcoes);
}

base::Tarefa<void> PainelDoProjeto::rodarTesteProjeto(Projeto p, std::string comando) {
  VivoDoPainel vivo{this};
  try {
    auto iniciar = Tarefas::instance().iniciar(comando, campos.conversaId, std::string(t("Testes")) + " · " + comando,
                                               {.pasta = p.caminho, .escopo = p.caminho});
    const zerezi::Tarefa tarefa = co_await std::move(iniciar);
    if (vivo.naTela())
      avisarNoTopo(raiz, AvisoNoTopo{.texto = std::string(t("Teste iniciado em segundo plano")) + ": " + tarefa.id});
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    std::string texto = e.what();
    for (std::size_t i; (i = texto.find("Bad state: ")) != std::string::npos;) texto.erase(i, 11);
    if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = texto});
  }
}

// One file run or tested as a background task of the conversation, in the
// project's folder (on its host for an SSH project).
base::Tarefa<void> PainelDoProjeto::executarItem(ItemArquivo item, bool teste) {
  auto p = projeto();
  if (!p || item.pasta || p->onde == OndeMora::rede) co_return;
  const auto relativo = explorador::relativoAoProjeto(p->caminho, item.caminho, separadorDoPainel(*p));
  const auto comando = relativo ? comandoContextualDoArquivo(*relativo, teste) : std::nullopt;
  if (!comando) co_return;
  VivoDoPainel vivo{this};
  try {
    auto iniciar = Tarefas::instance().iniciar(
        *comando, campos.conversaId, std::string(teste ? t("Testar") : t("Executar")) + " " + item.nome,
        {.pasta = p->caminho, .escopo = p->caminho, .remoto = p->onde == OndeMora::ssh, .porIA = false});
    co_await std::move(iniciar);
    if (!vivo.naTela()) co_return;
    avisarNoTopo(raiz, AvisoNoTopo{.texto = t("Execução iniciada em segundo plano.")});
    mostrarPainelDepois(Painel::tarefas);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = semPrefixoDeErro(e.what())});
  }
}

GtkWidget* PainelDoProjeto::painelDeTestes(const Projeto& p, const MapaDoProjeto& mapa,
                                           const std::optional<zerezi::Tarefa>& execucao,
                                           const std::vector<CoberturaArquivo>& cobertura, std::function<void()> fechar) {
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(raiz, "testes-do-projeto");
  gtk_container_set_border_width(GTK_CONTAINER(raiz), 12);
  std::vector<const ArquivoIndexado*> arquivos;
  for (const auto& a : mapa.arquivos)
    if (a.teste) arquivos.push_back(&a);
  const auto total = area_trabalho::coberturaTotal(cobertura);
  GtkWidget* cabecalho = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(cabecalho), gtk_image_new_from_icon_name("applications-science-symbolic", GTK_ICON_SIZE_MENU),
                     FALSE, FALSE, 0);
  GtkWidget* titulos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = rotuloDosTestes(t("Testes do projeto"), "testes-titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "bancada-titulo");
  std::string linha = std::to_string(arquivos.size()) + " " + t("arquivos de teste") + " · " +
                      std::to_string(mapa.comandos.size()) + " " + t("comandos detectados");
  if (total) linha += std::string(" · ") + t("Cobertura") + " " + umaCasa(*total) + "%";
  gtk_box_pack_start(GTK_BOX(titulos), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(titulos), rotuloDosTestes(linha, "testes-resumo", true), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabecalho), titulos, TRUE, TRUE, 0);
  std::optional<ResumoTestes> resumo;
  if (execucao) {
    resumo = LeitorResultadoTestes::analisar(execucao->saida, execucao->codigoSaida);
    GtkWidget* chip = rotuloDosTestes(resumo->sucesso ? t("Verificado") : t("Última execução"), "testes-ultima");
    gtk_widget_set_tooltip_text(chip, execucao->id.c_str());
    gtk_box_pack_end(GTK_BOX(cabecalho), chip, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(raiz), cabecalho, FALSE, FALSE, 0);
  if (resumo && (resumo->passaram > 0 || resumo->falharam > 0))
    gtk_box_pack_start(GTK_BOX(raiz),
                       rotuloDosTestes(std::to_string(resumo->passaram) + " " + t("passaram") + " · " +
                                           std::to_string(resumo->falharam) + " " + t("falharam") + " · " + t("execução") +
                                           " " + execucao->id,
                                       "testes-placar"),
                       FALSE, FALSE, 0);
  if (!mapa.comandos.empty()) {
    GtkWidget* comandos = gtk_flow_box_new();
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(comandos), GTK_SELECTION_NONE);
    for (std::size_t i = 0; i < mapa.comandos.size(); ++i) {
      const std::string comando = mapa.comandos[i];
      GtkWidget* b = gtk::botaoDeLinha(("testes-comando-" + std::to_string(i)).c_str(), "media-playback-start-symbolic",
                                       comando);
      gtk::aoClicar(b, [this, p, comando, fechar] {
        fechar();
        escopo.disparar(rodarTesteProjeto(p, comando), "rodar os testes do projeto");
      });
      gtk_container_add(GTK_CONTAINER(comandos), b);
    }
    gtk_box_pack_start(GTK_BOX(raiz), comandos, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(raiz), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_vexpand(rolagem, TRUE);
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_container_add(GTK_CONTAINER(rolagem), lista);
  if (total && !cobertura.empty()) {
    GtkWidget* secao = gtk_expander_new((std::string(t("Cobertura")) + " " + umaCasa(*total) + "%").c_str());
    gtk_widget_set_name(secao, "testes-cobertura");
    GtkWidget* itens = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    for (std::size_t i = 0; i < cobertura.size() && i < 80; ++i) {
      GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
      gtk_widget_set_name(l, ("cobertura-" + std::to_string(i)).c_str());
      gtk_box_pack_start(GTK_BOX(l), rotuloDosTestes(cobertura[i].arquivo, "cobertura-arquivo"), TRUE, TRUE, 0);
      gtk_box_pack_end(GTK_BOX(l), rotuloDosTestes(umaCasa(cobertura[i].percentual()) + "%", "cobertura-percentual"),
                       FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(itens), l, FALSE, FALSE, 0);
    }
    gtk_container_add(GTK_CONTAINER(secao), itens);
    gtk_box_pack_start(GTK_BOX(lista), secao, FALSE, FALSE, 0);
  }
  if (arquivos.empty()) {
    GtkWidget* vazio = gtk_label_new(t("Nenhum teste detectado."));
    gtk_widget_set_name(vazio, "testes-vazio");
    gtk_widget_set_vexpand(vazio, TRUE);
    gtk_box_pack_start(GTK_BOX(lista), vazio, TRUE, TRUE, 0);
  }
  for (std::size_t i = 0; i < arquivos.size(); ++i) {
    const ArquivoIndexado& a = *arquivos[i];
    GtkWidget* b = gtk::botaoDeLinha(("teste-arquivo-" + std::to_string(i)).c_str(), "checkbox-checked-symbolic",
                                     a.caminho + "  ·  " + a.linguagem);
    ItemArquivo item{.nome = std::filesystem::path(a.caminho).filename().string(),
                     .caminho = (std::filesystem::path(p.caminho) / a.caminho).string(),
                     .pasta = false,
                     .tamanho = a.tamanho};
    gtk::aoClicar(b, [this, item, fechar] {
      fechar();
      abrirItem(item);
    });
    gtk_box_pack_start(GTK_BOX(lista), b, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(raiz), rolagem, TRUE, TRUE, 0);
  gtk_widget_show_all(raiz);
  return raiz;
}

} // namespace zerezi::projeto_painel
