#pragma once
// What the live activity page computes from the service's snapshot, apart
// from drawing it: the visible accounts, the filter choices, the number and
// time texts, the masked names and the two rankings.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ui/admin_ui/pecas_admin.hpp"

namespace zerezi::atividade {

using nlohmann::json;

enum class OrdemAtividade { tokensHoje, tokensPeriodo, tempoOnline, aparelhos };
inline constexpr OrdemAtividade kOrdens[] = {OrdemAtividade::tokensHoje, OrdemAtividade::tokensPeriodo,
                                             OrdemAtividade::tempoOnline, OrdemAtividade::aparelhos};
// The order's label as a source text (not translated).
const char* rotuloDaOrdem(OrdemAtividade ordem);
// The member of an account entry the order sorts by.
const char* chaveDaOrdem(OrdemAtividade ordem);

struct Filtros {
  std::string busca;
  std::string plano;
  std::string plataforma;
  std::string linguagem;
  OrdemAtividade ordem = OrdemAtividade::tokensHoje;
};

// A number's whole part; a text is read as a number; anything else 0.
long long inteiro(const json& v);
// The member `chave` of `objeto`, or null when `objeto` is not a map or lacks it.
const json& membro(const json& objeto, const char* chave);
// A member as text: texts as they are, other values as JSON, none empty.
std::string texto(const json& objeto, const char* chave);

// The maps in the member `chave` of the snapshot, in order.
std::vector<json> lista(const json& dados, const char* chave);
// The snapshot's `resumo`, an empty map when it is not one.
json resumo(const json& dados);

std::vector<std::string> nomesPlataformas(const json& conta);
std::vector<std::string> nomesLinguagens(const json& conta);
std::vector<std::string> nomesPlanos(const json& conta);

bool temFiltros(const Filtros& f);
// The accounts that pass the search and the filters, largest sort key first
// (equal keys keep the service's order).
std::vector<json> usuariosVisiveis(const std::vector<json>& contas, const Filtros& f);
// The distinct non-blank values over every account, by plain byte order.
std::vector<std::string> opcoes(const std::vector<json>& contas,
                                const std::function<std::vector<std::string>(const json&)>& extrator);

// 1234567 → "1.234.567".
std::string numero(const json& v);
// Seconds since 1970 as local "HH:MM:SS"; "—" below 1.
std::string hora(const json& v);
// "45s", "2min", "1h 2min".
std::string duracao(const json& v);

std::optional<bool> mascararPadrao(const json& dados);

// The card's name: "Conta protegida N" (N from 1) while masked.
std::string nome(const json& conta, std::size_t indice, bool mascarado);
std::string iniciais(const std::string& nome);
// The category's tag as a source text, or none for real accounts.
const char* rotuloDaCategoria(const std::string& categoria);
std::string iconePlataforma(const std::string& plataforma);
// "Linux · v2.1 · ×3".
std::string textoDoAmbiente(const json& ambiente);
// The first 8 languages as "C++ · 120".
std::vector<std::string> textosDasLinguagens(const json& conta);
AdminTone tomDoPlano(const std::string& plano);

struct RankingData {
  int posicao = 0;
  std::string nome;
  long long valor = 0;
  std::string textoDoValor;
  std::vector<std::string> detalhes;
  std::string modelo;     // for the brand mark; models only
  bool linguagem = false; // a code tile instead of a brand mark
};

struct RankingCard {
  bool vazio = true;
  std::string mensagem;
  std::vector<RankingData> linhas;
};

RankingCard rankingModelos(const std::vector<json>& lista);
RankingCard rankingLinguagens(const std::vector<json>& lista);
// The largest value of the ranking, at least 1.
long long maiorValor(const RankingCard& card);

inline constexpr std::size_t kLinhasDoRanking = 5;
inline constexpr std::size_t kLinhasDoRankingCompleto = 20;
inline constexpr std::size_t kLinguagensPorConta = 8;

} // namespace zerezi::atividade
