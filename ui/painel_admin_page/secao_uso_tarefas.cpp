// The usage section (model traffic, per model or the recent requests; it
// only reads) and the tasks section (the queue of reported problems, which
// staff approve, requeue or mark done).
#include <gtk/gtk.h>

#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/painel_admin_page/painel_admin.hpp"
#include "ui/painel_admin_page/secao_pecas.hpp"

namespace zerezi::painel_admin {

namespace secao_uso_tarefas_detalhe {

constexpr std::size_t kLinhasNoMaximo = 80;

// The first of two keys that is present and not null; null otherwise.
json figura(const json& item, const char* a, const char* b) {
  for (const char* chave : {a, b}) {
    auto v = item.find(chave);
    if (v != item.end() && !v->is_null()) return *v;
  }
  return json();
}

json campo(const json& item, const char* chave) {
  auto v = item.find(chave);
  return v == item.end() ? json() : *v;
}

std::string idDaTarefa(const json& tarefa) {
  auto v = tarefa.find("id");
  return v == tarefa.end() || v->is_null() ? std::string() : textoDe(*v);
}

GtkWidget* acoesTarefa(Painel& p, const json& tarefa, std::size_t i) {
  const std::string n = std::to_string(i);
  const std::string id = idDaTarefa(tarefa);
  if (!p.ocupado.empty() && p.ocupado == "tarefa:" + id) return anelDeOcupado("tarefa-ocupada-" + n);
  std::weak_ptr<Painel> fraco = p.shared_from_this();
  return menuDeAcoes(
      "tarefa-acoes-" + n,
      [fraco, id] {
        std::vector<EntradaDoMenu> e;
        auto p = fraco.lock();
        if (!p) return e;
        const std::pair<const char*, const char*> acoes[] = {
            {"approve", t("Aprovar")}, {"requeue", t("Recolocar na fila")}, {"complete", t("Marcar como concluída")}};
        for (const auto& [acao, rotulo] : acoes)
          if (p->pode(acao))
            e.push_back({std::string("tarefa-") + acao, rotulo, [fraco, id, acao = std::string(acao)] {
                           if (auto p = fraco.lock())
                             base::disparar(p->agir(acao, {{"id", id}}, "tarefa:" + id), "agir numa tarefa");
                         }});
        return e;
      },
      p.ocupado.empty());
}

} // namespace secao_uso_tarefas_detalhe

std::vector<GtkWidget*> desenharUso(Painel& p) {
  using namespace secao_uso_tarefas_detalhe;
  const json& d = p.dados;
  const json& resumo = d.contains("resumo") && d["resumo"].is_object() ? d["resumo"] : d;
  std::vector<GtkWidget*> vistas;
  vistas.push_back(AdminMetricGrid(
      {
          {"network-transmit-receive-symbolic", milhar(campo(resumo, "requests")), t("requisições"), {},
           AdminTone::brand, {}},
          {"go-down-symbolic", milhar(campo(resumo, "in_tok")), t("tokens entrada"), {}, AdminTone::success, {}},
          {"go-up-symbolic", milhar(campo(resumo, "out_tok")), t("tokens saída"), {}, AdminTone::warning, {}},
          {"accessories-calculator-symbolic", "$" + comCasas(num(campo(resumo, "custo_usd")), 2), t("custo estimado"), {},
           AdminTone::brand, {}},
          {"alarm-symbolic", comCasas(num(campo(resumo, "media_seg")), 1) + "s", t("tempo médio"), {},
           AdminTone::brand, {}},
      },
      5));

  std::weak_ptr<Painel> fraco = p.shared_from_this();
  vistas.push_back(seletorDeVistas("uso-vista", {{"modelos", t("Por modelo")}, {"recentes", t("Atividade recente")}},
                                   p.abaUso, [fraco](std::string v) {
                                     if (auto p = fraco.lock()) {
                                       p->abaUso = std::move(v);
                                       p->redesenhar();
                                     }
                                   }));

  const bool recentes = p.abaUso == "recentes";
  const auto itens = p.filtrar(p.lista(recentes ? "recentes" : "por_modelo"));
  for (std::size_t i = 0; i < itens.size() && i < kLinhasNoMaximo; ++i) {
    const json& item = itens[i];
    Linha l;
    l.icone = "network-cellular-signal-excellent-symbolic";
    l.titulo = txt(item, {"modelo", "model", "nome"}, t("Requisição"));
    if (recentes) {
      l.subtitulo = txt(item, {"role"}) + " · " + txt(item, {"ts"}) + " · " + txt(item, {"elapsed"}) + "s";
      l.status = milhar(num(campo(item, "in_tok")) + num(campo(item, "out_tok"))) + " tok";
    } else {
      l.subtitulo = milhar(figura(item, "i", "in_tok")) + " in · " + milhar(figura(item, "o", "out_tok")) +
                    " out · $" + comCasas(num(figura(item, "usd", "cost_usd")), 4);
      l.status = milhar(figura(item, "requests", "req")) + " req";
    }
    l.onTap = [fraco, item, titulo = l.titulo] {
      if (auto p = fraco.lock()) p->verDetalhes(titulo, item.dump(2));
    };
    l.nome = "uso-linha-" + std::to_string(i);
    vistas.push_back(linha(l));
  }
  return vistas;
}

std::vector<GtkWidget*> desenharTarefas(Painel& p) {
  using namespace secao_uso_tarefas_detalhe;
  const auto relatos = p.lista("bugs");
  std::size_t aguardando = 0;
  for (const json& r : relatos) {
    auto s = r.find("status");
    aguardando += s != r.end() && s->is_string() && s->get<std::string>() == "pending";
  }
  const auto visiveis = p.filtrar(relatos);
  std::vector<GtkWidget*> vistas;
  vistas.push_back(p.contadores({{formatos::formatarNumero(static_cast<double>(relatos.size())), t("relatos")},
                                 {formatos::formatarNumero(static_cast<double>(aguardando)), t("aguardando")},
                                 {formatos::formatarNumero(static_cast<double>(visiveis.size())), t("visíveis")}}));
  for (std::size_t i = 0; i < visiveis.size() && i < kLinhasNoMaximo; ++i) {
    const json& tarefa = visiveis[i];
    Linha l;
    l.icone = "dialog-warning-symbolic";
    l.titulo = txt(tarefa, {"title", "titulo"});
    l.subtitulo = txt(tarefa, {"from", "origem"}, "");
    l.trailing = acoesTarefa(p, tarefa, i);
    l.nome = "tarefa-linha-" + std::to_string(i);
    vistas.push_back(linha(l));
  }
  return vistas;
}

} // namespace zerezi::painel_admin
