#include "ui/painel_recursos_tarefa/painel_recursos_tarefa.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "core/missoes/hardware_tarefa_longa.hpp"
#include "textos/idioma.hpp"
#include "ui/painel_recursos_tarefa/graficos_de_recursos.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

struct ExecutorLocal {
  FontesDoExecutorLocal fontes;
  GtkWidget* raiz = nullptr; // none once the panel is gone
  bool medindo = false;
  bool medido = false;
  std::optional<LeituraGpu> gpu;
  guint relogio = 0;
  base::Ouvivel::Id ouvinte = 0;

  void montar();
};

std::optional<double> numero(std::string_view texto) {
  const auto a = texto.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return std::nullopt;
  const auto b = texto.find_last_not_of(" \t\r");
  const std::string s(texto.substr(a, b - a + 1));
  char* fim = nullptr;
  const double v = g_ascii_strtod(s.c_str(), &fim);
  if (fim != s.c_str() + s.size()) return std::nullopt;
  return v;
}

void ExecutorLocal::montar() {
  if (!raiz) return;
  gtk::esvaziar(raiz);
  const auto amostras = graficos_de_recursos::recentes(kExecutorLocal, g_get_real_time() / 1000);
  const AmostraRecursosTarefa* s = amostras.empty() ? nullptr : &amostras.back();
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(cabeca), gtk_image_new_from_icon_name("computer-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  GtkWidget* titulo = gtk_label_new(nullptr);
  gtk_widget_set_name(titulo, "executor-local-titulo");
  gchar* m = g_markup_printf_escaped("<b>%s</b>", t("Este computador · executor local"));
  gtk_label_set_markup(GTK_LABEL(titulo), m);
  g_free(m);
  gtk_box_pack_start(GTK_BOX(cabeca), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), cabeca, FALSE, FALSE, 0);

  std::vector<std::optional<double>> cpus, memorias;
  for (const auto& a : amostras) {
    cpus.push_back(a.cpuPc);
    memorias.push_back(a.memoryPcMb ? std::optional<double>(static_cast<double>(*a.memoryPcMb)) : std::nullopt);
  }
  auto comoDouble = [](const std::optional<std::int64_t>& v) -> std::optional<double> {
    if (v) return static_cast<double>(*v);
    return std::nullopt;
  };
  const auto cpu = s ? s->cpuPc : std::nullopt;
  const auto memoria = s ? comoDouble(s->memoryPcMb) : std::nullopt;
  const auto disco = s ? comoDouble(s->freeDiskMb) : std::nullopt;
  std::string textoGpu;
  std::optional<double> fracaoGpu;
  if (!medido) {
    textoGpu = t("Medindo…");
  } else if (!gpu) {
    textoGpu = t("Sem leitor de GPU neste computador");
  } else {
    textoGpu = medidaDoPainel(gpu->uso, "%") + " · " + medidaDoPainel(gpu->memoriaMb, "MB");
    if (gpu->uso) fracaoGpu = *gpu->uso / 100;
  }
  using graficos_de_recursos::linhaMedida;
  gtk_box_pack_start(GTK_BOX(raiz),
                     linhaMedida("medida-cpu", t("CPU"), medidaDoPainel(cpu, "%"),
                                 cpu ? std::optional<double>(*cpu / 100) : std::nullopt, cpus, 100.0),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz),
                     linhaMedida("medida-memoria", t("Memória em uso"), medidaDoPainel(memoria, "MB"), std::nullopt,
                                 memorias, std::nullopt),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), linhaMedida("medida-gpu", t("GPU"), textoGpu, fracaoGpu, {}, std::nullopt), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz),
                     linhaMedida("medida-disco", t("Disco livre"),
                                 medidaDoPainel(disco ? std::optional<double>(*disco / 1024) : std::nullopt, "GB"),
                                 std::nullopt, {}, std::nullopt),
                     FALSE, FALSE, 0);
  if (!s) {
    GtkWidget* aguardando = graficos_de_recursos::rotuloPequeno(t("Aguardando a primeira medição."));
    gtk_widget_set_name(aguardando, "executor-local-aguardando");
    gtk_box_pack_start(GTK_BOX(raiz), aguardando, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(raiz);
}

base::Tarefa<void> medir(std::shared_ptr<ExecutorLocal> p) {
  // Measurements never overlap: a tick during one is skipped.
  if (p->medindo || !p->raiz) co_return;
  p->medindo = true;
  try {
    if (p->fontes.coletar) {
      auto coletar = p->fontes.coletar();
      if (auto amostra = co_await std::move(coletar))
        RecursosTarefaLonga::instance().registrar(kExecutorLocal, std::move(*amostra));
    }
    std::optional<LeituraGpu> gpu;
    if (p->fontes.lerGpu) {
      auto ler = p->fontes.lerGpu();
      gpu = co_await std::move(ler);
    }
    p->medindo = false;
    if (!p->raiz) co_return;
    p->gpu = gpu;
    p->medido = true;
    p->montar();
  } catch (const std::exception& e) {
    // The panel keeps what it showed; the next period tries again.
    p->medindo = false;
    g_debug("[recursos] medição local falhou: %s", e.what());
  }
}

} // namespace

std::optional<LeituraGpu> leituraGpuDaSaida(std::string_view saida) {
  const auto fimDaLinha = saida.find('\n');
  const std::string_view linha = saida.substr(0, fimDaLinha);
  const auto virgula = linha.find(',');
  if (linha.find_first_not_of(" \t\r") == std::string_view::npos || virgula == std::string_view::npos)
    return std::nullopt;
  const auto proxima = linha.find(',', virgula + 1);
  const auto uso = numero(linha.substr(0, virgula));
  const auto memoria =
      numero(linha.substr(virgula + 1, proxima == std::string_view::npos ? proxima : proxima - virgula - 1));
  if (!uso || !memoria) return std::nullopt;
  return LeituraGpu{uso, memoria};
}

base::Tarefa<std::optional<LeituraGpu>> lerGpuLocal() {
  auto rodar =
      comandoHardware("nvidia-smi", {"--query-gpu=utilization.gpu,memory.used", "--format=csv,noheader,nounits"});
  const auto saida = co_await std::move(rodar);
  if (!saida) co_return std::nullopt;
  co_return leituraGpuDaSaida(*saida);
}

GtkWidget* recursosDoExecutorLocal(FontesDoExecutorLocal fontes) {
  if (!fontes.coletar)
    fontes.coletar = []() -> base::Tarefa<std::optional<AmostraRecursosTarefa>> {
      gchar* pasta = g_get_current_dir();
      const std::string aqui = pasta;
      g_free(pasta);
      auto medir = RecursosTarefaLonga::instance().medirLocal(kExecutorLocal, aqui);
      co_return co_await std::move(medir);
    };
  if (!fontes.lerGpu) fontes.lerGpu = lerGpuLocal;
  auto p = std::make_shared<ExecutorLocal>();
  p->fontes = std::move(fontes);
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(p->raiz, "recursos-do-executor-local");
  std::weak_ptr<ExecutorLocal> fraco = p;
  p->ouvinte = RecursosTarefaLonga::instance().adicionarOuvinte([fraco] {
    if (auto p = fraco.lock()) p->montar();
  });
  const guint periodo = static_cast<guint>(std::max<std::int64_t>(p->fontes.periodo.count(), 1));
  p->relogio = g_timeout_add_full(
      G_PRIORITY_DEFAULT, periodo,
      +[](gpointer d) -> gboolean {
        if (auto p = static_cast<std::weak_ptr<ExecutorLocal>*>(d)->lock()) base::disparar(medir(p), "medição local");
        return G_SOURCE_CONTINUE;
      },
      new std::weak_ptr<ExecutorLocal>(fraco),
      [](gpointer d) { delete static_cast<std::weak_ptr<ExecutorLocal>*>(d); });
  // The panel owns its state; a measurement still running holds it until it ends.
  g_signal_connect_data(
      p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        auto& p = *static_cast<std::shared_ptr<ExecutorLocal>*>(d);
        p->raiz = nullptr;
        if (p->relogio) g_source_remove(p->relogio);
        p->relogio = 0;
        if (p->ouvinte) RecursosTarefaLonga::instance().removerOuvinte(p->ouvinte);
        p->ouvinte = 0;
      }),
      new std::shared_ptr<ExecutorLocal>(p),
      [](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<ExecutorLocal>*>(d); }, GConnectFlags(0));
  p->montar();
  base::disparar(medir(p), "medição local");
  return p->raiz;
}

} // namespace zerezi
