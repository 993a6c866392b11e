#pragma once
// The figures of the general, usage, accesses and companion tabs as data,
// before any view draws them.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/analytics/graficos/graficos.hpp"

namespace zerezi::analytics {

std::vector<Kpi> kpisGeral(const nlohmann::json& r);
std::vector<Kpi> kpisUso(const nlohmann::json& r);
std::vector<Kpi> kpisAcessos(const nlohmann::json& r);
std::vector<Kpi> kpisDazudirs(const nlohmann::json& r);

// A ranking of the usage tab by its list's key ("por_modelo", "por_plano",
// "por_plataforma", "por_modo", "por_pais", "por_cidade").
std::vector<ItemRanking> rankingDoUso(const nlohmann::json& r, const std::string& lista);
std::vector<ItemRanking> entradasPorPlataforma(const nlohmann::json& r);
std::vector<ItemRanking> aparenciasEscolhidas(const nlohmann::json& r);

} // namespace zerezi::analytics
