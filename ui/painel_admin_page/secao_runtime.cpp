// The runtime section: the service's machine figures and, by view, its
// services, inputs, capabilities or machine readings, each value turned
// into a short status. It only reads.
#include <gtk/gtk.h>

#include "textos/idioma.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/painel_admin_page/painel_admin.hpp"
#include "ui/painel_admin_page/secao_pecas.hpp"

namespace zerezi::painel_admin {

namespace secao_runtime_detalhe {

// The view's source: a map gives one row per entry, a list its maps.
std::vector<json> linhasDoRuntime(const Painel& p) {
  const json& d = p.dados;
  const std::string& aba = p.abaRuntime;
  const char* chave = aba == "entradas" ? "inputs" : aba == "maquina" ? "maquina" : aba == "capacidades"
                                                                                        ? (d.contains("capacidades") ? "capacidades" : "capabilities")
                                                                                        : "runtime";
  auto fonte = d.find(chave);
  std::vector<json> linhas;
  if (fonte != d.end() && fonte->is_object()) {
    for (auto it = fonte->begin(); it != fonte->end(); ++it) linhas.push_back({{"nome", it.key()}, {"valor", it.value()}});
  } else if (fonte != d.end() && fonte->is_array()) {
    for (const json& e : *fonte)
      if (e.is_object()) linhas.push_back(e);
  } else {
    linhas = p.lista("itens");
  }
  return linhas;
}

// "valor", else "value", else "status": the first present.
const json* valorDaLinha(const json& linha) {
  for (const char* chave : {"valor", "value", "status"}) {
    auto v = linha.find(chave);
    if (v != linha.end()) return &*v;
  }
  return nullptr;
}

} // namespace secao_runtime_detalhe

std::string valorRuntime(const json* v) {
  if (!v || v->is_null()) return "—";
  if (v->is_boolean()) return v->get<bool>() ? t("Ativo") : t("Inativo");
  if (v->is_number() || v->is_string()) return textoDe(*v);
  if (v->is_object()) {
    for (const char* chave : {"status", "state", "ok"}) {
      auto c = v->find(chave);
      if (c != v->end()) return textoDe(*c);
    }
    return std::to_string(v->size()) + " " + t("campos");
  }
  if (v->is_array()) return std::to_string(v->size()) + " " + t("itens");
  return "—";
}

std::vector<GtkWidget*> desenharRuntime(Painel& p) {
  using namespace secao_runtime_detalhe;
  const json& d = p.dados;
  const json maquina = d.contains("maquina") && d["maquina"].is_object() ? d["maquina"] : json::object();
  const double cpu = num(maquina.value("cpu_pct", json()));
  auto idade = d.find("cache_age_s");
  const std::string idadeTexto = idade == d.end() || idade->is_null() ? "0" : textoDe(*idade);

  std::vector<GtkWidget*> vistas;
  vistas.push_back(AdminMetricGrid(
      {
          {"computer-symbolic", comCasas(cpu, 0) + "%", t("CPU"), {},
           cpu > 85 ? AdminTone::danger : AdminTone::success, {}},
          {"media-flash-symbolic", txt(maquina, {"memoria"}), t("Memória"), {}, AdminTone::brand, {}},
          {"drive-harddisk-symbolic", txt(maquina, {"disco"}), t("Disco"), {}, AdminTone::brand, {}},
          {"document-open-recent-symbolic", idadeTexto + "s", t("idade da leitura"), {}, AdminTone::brand, {}},
      },
      4));

  std::weak_ptr<Painel> fraco = p.shared_from_this();
  vistas.push_back(seletorDeVistas("runtime-vista",
                                   {{"servicos", t("Serviços")},
                                    {"entradas", t("Entradas")},
                                    {"capacidades", t("Capacidades")},
                                    {"maquina", t("Máquina")}},
                                   p.abaRuntime, [fraco](std::string v) {
                                     if (auto p = fraco.lock()) {
                                       p->abaRuntime = std::move(v);
                                       p->redesenhar();
                                     }
                                   }));

  const auto linhas = p.filtrar(linhasDoRuntime(p));
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const json& item = linhas[i];
    Linha l;
    l.icone = "emblem-system-symbolic";
    l.titulo = txt(item, {"nome", "name"});
    l.subtitulo = txt(item, {"kind", "id"}, "");
    l.status = valorRuntime(valorDaLinha(item));
    l.onTap = [fraco, item] {
      auto p = fraco.lock();
      if (!p) return;
      auto v = item.find("valor");
      p->verDetalhes(txt(item, {"nome", "name"}), (v != item.end() && !v->is_null() ? *v : item).dump(1));
    };
    l.nome = "runtime-linha-" + std::to_string(i);
    vistas.push_back(linha(l));
  }
  return vistas;
}

} // namespace zerezi::painel_admin
