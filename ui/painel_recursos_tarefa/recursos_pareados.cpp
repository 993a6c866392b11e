#include "ui/painel_recursos_tarefa/painel_recursos_tarefa.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/painel_recursos_tarefa/graficos_de_recursos.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

using Json = nlohmann::ordered_json;
constexpr std::int64_t kMaiorInteiro = 9'000'000'000'000'000'000;

// Everything here comes from another computer: each value is read on its
// own, and a bad one is dropped without taking its neighbours with it.
std::optional<std::int64_t> inteiro(const Json& j, const char* chave) {
  if (!j.is_object() || !j.contains(chave)) return std::nullopt;
  const Json& v = j[chave];
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(kMaiorInteiro)) return static_cast<std::int64_t>(u);
    return std::nullopt;
  }
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if (i >= 0 && i <= kMaiorInteiro) return i;
  }
  return std::nullopt;
}

std::optional<std::int64_t> data(const Json& j, const char* chave, std::int64_t agora) {
  auto v = inteiro(j, chave);
  if (v && *v <= agora + 300'000) return v;
  return std::nullopt;
}

std::optional<double> numero(const Json& j, const char* chave, double maximo) {
  if (!j.contains(chave) || !j[chave].is_number()) return std::nullopt;
  const double v = j[chave].get<double>();
  if (!std::isfinite(v) || v < 0 || v > maximo) return std::nullopt;
  return v;
}

std::optional<std::int64_t> mb(const Json& j, const char* chave) {
  if (auto v = numero(j, chave, 1e12)) return static_cast<std::int64_t>(std::llround(*v));
  return std::nullopt;
}

std::optional<AmostraRecursosTarefa> amostra(const Json& j, std::int64_t agora) {
  if (!j.is_object()) return std::nullopt;
  const auto quando = data(j, "at", agora);
  if (!quando || agora - *quando > 30 * 60 * 1000) return std::nullopt;
  AmostraRecursosTarefa a;
  a.quando = *quando;
  a.cpuPc = numero(j, "cpuPc", 100);
  a.cpuTarefa = numero(j, "cpuTarefa", 100);
  a.memoryPcMb = mb(j, "memoryPcMb");
  a.memoriaTarefaMb = mb(j, "memoriaTarefaMb");
  a.freeDiskMb = mb(j, "freeDiskMb");
  a.discoTarefaMb = numero(j, "discoTarefaMb", 1e12);
  return a;
}

const char* rotuloDoEstado(const Json& v) {
  const std::string e = v.is_string() ? v.get<std::string>() : "";
  if (e == "rodando" || e == "ativa") return "Em andamento";
  if (e == "pausada" || e == "limiteAtingido") return "Pausada";
  if (e == "terminou" || e == "concluida") return "Concluída";
  if (e == "parada") return "Parada";
  if (e == "falhou") return "Falhou";
  return "Aguardando";
}

GtkWidget* linha(GtkWidget* caixa, const char* nome, const std::string& texto, bool apagado = false) {
  GtkWidget* r = graficos_de_recursos::rotuloPequeno(texto, apagado);
  gtk_widget_set_name(r, nome);
  gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
  return r;
}

void tarefaPareada(GtkWidget* caixa, int i, const Json& tarefa, std::int64_t agora) {
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(c, ("pareado-tarefa-" + std::to_string(i)).c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(c), "card");
  gtk_container_set_border_width(GTK_CONTAINER(c), 10);
  linha(c, "pareado-tarefa-titulo",
        std::string(t("Tarefa")) + " " + std::to_string(i) + " · " + t(rotuloDoEstado(tarefa.value("state", Json()))));
  if (tarefa.contains("missionState") && tarefa["missionState"].is_string())
    linha(c, "pareado-missao", std::string(t("Tarefa longa")) + ": " + t(rotuloDoEstado(tarefa["missionState"])));
  if (auto ciclo = inteiro(tarefa, "cycle"))
    linha(c, "pareado-ciclo", std::string(t("Ciclo")) + " " + std::to_string(*ciclo));
  if (auto total = inteiro(tarefa, "total"); total && *total > 0) {
    const auto feitas = std::clamp<std::int64_t>(inteiro(tarefa, "completed").value_or(0), 0, *total);
    linha(c, "pareado-concluidas",
          std::string(t("Tarefas concluídas")) + ": " + std::to_string(feitas) + "/" + std::to_string(*total));
  }
  if (auto custo = inteiro(tarefa, "costCentavos"))
    linha(c, "pareado-custo", std::string(t("Custo de API registrado")) + ": " + formatos::formatarDinheiro(*custo));
  std::vector<AmostraRecursosTarefa> amostras;
  if (tarefa.contains("resources") && tarefa["resources"].is_array()) {
    const Json& rs = tarefa["resources"];
    for (std::size_t k = 0; k < rs.size() && k < 180; ++k)
      if (auto a = amostra(rs[k], agora)) amostras.push_back(*a);
    std::stable_sort(amostras.begin(), amostras.end(),
                     [](const auto& a, const auto& b) { return a.quando < b.quando; });
  }
  gtk_box_pack_start(GTK_BOX(c), graficos_de_recursos::graficosDaTarefa(amostras), FALSE, FALSE, 0);
  if (tarefa.contains("timeline") && tarefa["timeline"].is_array()) {
    linha(c, "pareado-linha-do-tempo", t("Linha do tempo"));
    const Json& tl = tarefa["timeline"];
    int vistos = 0;
    for (std::size_t k = 0; k < tl.size() && vistos < 30; ++k) {
      const Json& e = tl[k];
      if (!e.is_object()) continue;
      ++vistos;
      const auto quando = data(e, "at", agora);
      const auto ciclo = inteiro(e, "cycle");
      if (!quando || !ciclo) continue;
      const bool checkpoint = e.contains("checkpoint") && e["checkpoint"].is_boolean() && e["checkpoint"].get<bool>();
      linha(c, "pareado-marco",
            formatos::formatarDataEpoch(*quando / 1000, {.incluirHora = true}) + " · " + t("Ciclo") + " " +
                std::to_string(*ciclo) + " · " + t(checkpoint ? "Checkpoint salvo" : "Iniciado"),
            true);
    }
  }
  gtk_box_pack_start(GTK_BOX(caixa), c, FALSE, FALSE, 0);
}

void montarPareado(GtkWidget* corpo, const std::optional<Json>& retrato, EstadoDoPareado estado) {
  gtk::esvaziar(corpo);
  const std::int64_t agora = g_get_real_time() / 1000;
  std::vector<const Json*> tarefas;
  const bool metricas = retrato && retrato->is_object() && retrato->contains("metricsEnabled") &&
                        (*retrato)["metricsEnabled"].is_boolean() && (*retrato)["metricsEnabled"].get<bool>();
  if (retrato && retrato->is_object() && retrato->contains("tasks") && (*retrato)["tasks"].is_array())
    for (const Json& tarefa : (*retrato)["tasks"])
      if (tarefa.is_object() && tarefas.size() < 4) tarefas.push_back(&tarefa);
  if (estado.conectado && estado.suportaMedicoes && metricas && !tarefas.empty()) {
    int i = 0;
    for (const Json* tarefa : tarefas) tarefaPareada(corpo, ++i, *tarefa, agora);
  } else {
    const char* mensagem = !estado.conectado ? "Abra o Zerezi no seu PC ou ligue um SSH para executar."
                           : !estado.suportaMedicoes
                               ? "Atualize o Zerezi do computador executor para acompanhar as medições."
                           : !retrato ? "Aguardando a primeira medição."
                           : metricas ? "Nenhuma tarefa nesta pasta compartilhada."
                                      : "Ative “Mostrar métricas no painel pareado” no computador executor.";
    GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_style_context_add_class(gtk_widget_get_style_context(c), "card");
    gtk_container_set_border_width(GTK_CONTAINER(c), 10);
    linha(c, "pareado-mensagem", t(mensagem));
    gtk_box_pack_start(GTK_BOX(corpo), c, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(corpo);
}

base::Tarefa<void> buscarEMontar(BuscarRecursosPareados buscar, std::shared_ptr<GtkWidget*> corpo,
                                 EstadoDoPareado estado) {
  auto busca = buscar();
  auto retrato = co_await std::move(busca);
  if (*corpo) montarPareado(*corpo, retrato, estado);
}

} // namespace

GtkWidget* painelRecursosPareados(BuscarRecursosPareados buscar, EstadoDoPareado estado) {
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(raiz, "painel-recursos-pareados");
  GtkWidget* titulo = gtk_label_new(nullptr);
  gchar* m = g_markup_printf_escaped("<b>%s</b>", t("Recursos do computador pareado"));
  gtk_label_set_markup(GTK_LABEL(titulo), m);
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(raiz), titulo, FALSE, FALSE, 0);
  linha(raiz, "pareado-aviso", t("Só acompanhamento. Os limites são configurados no computador executor."), true);
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(raiz), corpo, FALSE, FALSE, 0);
  montarPareado(corpo, std::nullopt, estado);
  if (buscar) {
    // The snapshot may come after the panel is gone.
    auto vivo = std::make_shared<GtkWidget*>(corpo);
    g_signal_connect_data(
        corpo, "destroy",
        G_CALLBACK(+[](GtkWidget*, gpointer d) { **static_cast<std::shared_ptr<GtkWidget*>*>(d) = nullptr; }),
        new std::shared_ptr<GtkWidget*>(vivo),
        [](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<GtkWidget*>*>(d); }, GConnectFlags(0));
    base::disparar(buscarEMontar(std::move(buscar), vivo, estado), "recursos do computador pareado");
  }
  return raiz;
}

} // namespace zerezi
