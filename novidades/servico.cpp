#include "novidades/servico.hpp"

#include <glib.h>

#include <algorithm>
#include <set>

#include "data/preferencias/armazem_de_preferencias.hpp"
#include "rede/llm_exception.hpp"

namespace zerezi {

namespace {

// An entry without a time sorts as the first instant of 2000, local time.
std::int64_t instanteDeOrdem(const Novidade& n) {
  if (n.publicadoEm) return *n.publicadoEm;
  static const std::int64_t k2000 = [] {
    GTimeZone* local = g_time_zone_new_local();
    GDateTime* d = g_date_time_new(local, 2000, 1, 1, 0, 0, 0);
    const std::int64_t ms = g_date_time_to_unix(d) * 1000;
    g_date_time_unref(d);
    g_time_zone_unref(local);
    return ms;
  }();
  return k2000;
}

} // namespace

base::Tarefa<std::vector<Novidade>> ServicoNovidades::paraMostrar(const FonteNovidades& fonte,
                                                                  ArmazemDePreferencias& prefs, bool jaConfigurado,
                                                                  const std::string& c) {
  const auto vista = prefs.texto(kChaveDaVersaoVista);
  auto carga = fonte.carregar(&prefs);
  auto todas = co_await std::move(carga);

  std::vector<Novidade> e;
  for (auto& n : todas)
    if (n.valeEm() && n.completa()) e.push_back(std::move(n));
  const auto listaVista = prefs.lista(kChaveDosAvisosVistos).value_or(std::vector<std::string>{});
  const std::set<std::string> vistos(listaVista.begin(), listaVista.end());
  std::vector<const Novidade*> avisos;
  for (const auto& n : e)
    if (n.doServidor() && n.publicadoEm) avisos.push_back(&n);

  if (!vista && !jaConfigurado) {
    std::vector<std::string> chaves;
    for (const auto* a : avisos) chaves.push_back(a->chave());
    auto gravarVersao = prefs.gravar(kChaveDaVersaoVista, c);
    co_await std::move(gravarVersao);
    auto gravarAvisos = prefs.gravar(kChaveDosAvisosVistos, std::move(chaves));
    co_await std::move(gravarAvisos);
    co_return std::vector<Novidade>{};
  }

  std::vector<Novidade> r;
  if (!vista || novidades::compararVersoes(*vista, c) < 0) {
    const bool temAAtual = std::any_of(e.begin(), e.end(), [&](const Novidade& n) {
      return !n.doServidor() && novidades::compararVersoes(n.versao, c) == 0;
    });
    if (temAAtual)
      for (const auto& n : e) {
        if (n.doServidor() || novidades::compararVersoes(n.versao, c) > 0) continue;
        if (vista ? novidades::compararVersoes(n.versao, *vista) > 0 : novidades::compararVersoes(n.versao, c) == 0) r.push_back(n);
      }
  }
  for (const auto* a : avisos) {
    if (vistos.contains(a->chave())) continue;
    if (novidades::compararVersoes(a->noAr ? *a->noAr : a->versao, c) > 0) continue;
    r.push_back(*a);
  }
  std::stable_sort(r.begin(), r.end(), [](const Novidade& a, const Novidade& b) {
    const int v = novidades::compararVersoes(a.versao, b.versao);
    if (v != 0) return v > 0;
    return instanteDeOrdem(a) > instanteDeOrdem(b);
  });
  if (r.size() > kNovidadesNoModal) r.resize(kNovidadesNoModal);
  co_return r;
}

base::Tarefa<void> ServicoNovidades::marcarVista(ArmazemDePreferencias& prefs, const std::string& c,
                                                 const std::vector<Novidade>& mostradas) {
  const auto vista = prefs.texto(kChaveDaVersaoVista);
  if (!vista || novidades::compararVersoes(*vista, c) < 0) {
    auto gravacao = prefs.gravar(kChaveDaVersaoVista, c);
    co_await std::move(gravacao);
  }
  auto lista = prefs.lista(kChaveDosAvisosVistos).value_or(std::vector<std::string>{});
  bool mudou = false;
  for (const auto& n : mostradas) {
    if (!n.doServidor()) continue;
    const auto chave = n.chave();
    if (std::find(lista.begin(), lista.end(), chave) != lista.end()) continue;
    lista.push_back(chave);
    mudou = true;
  }
  if (mudou) {
    auto gravacao = prefs.gravar(kChaveDosAvisosVistos, std::move(lista));
    co_await std::move(gravacao);
  }
}

base::Tarefa<void> verificarNovidades(VerificacaoDeNovidades v) {
  try {
    if (!v.fonte) throw std::logic_error("sem fonte de novidades");
    ArmazemDePreferencias& prefs = v.preferencias ? *v.preferencias : v.fonte->preferencias();
    auto escolha = ServicoNovidades::paraMostrar(*v.fonte, prefs, v.jaConfigurado, v.versao);
    auto r = co_await std::move(escolha);
    if (r.empty() || (v.montada && !v.montada()) || !v.mostrar) co_return;
    auto modal = v.mostrar(v.lingua, r, v.aoVerTodas);
    co_await std::move(modal);
    auto registro = ServicoNovidades::marcarVista(prefs, v.versao, r);
    co_await std::move(registro);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    g_debug("novidades: %s", textoDaFalha(std::current_exception()).c_str());
  }
}

} // namespace zerezi
