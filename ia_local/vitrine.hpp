#pragma once
// What the catalogue tab shows: the filter, the orders, the families and the
// model recommended for this computer, plus the small texts and the
// enumerations the local-AI screens share. Pure functions over values.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ia_local/veredito.hpp"

namespace zerezi {

struct ModeloParaBaixar;
enum class IntencaoLocal;
enum class OrigemDoModelo;

// Declaration order matters: screens list the values in this order.
enum class OrdemDoCatalogo { recomendados, menores, maisBaixados, maisNovos };
enum class TamanhoNoCatalogo { qualquer, pequeno, medio, grande };
enum class UsoNoCatalogo { todos, cabem, leves, codigo, raciocinio };
enum class AbaDaIaLocal { visao, motor, modelos, catalogo, computador, ajustes, servidor };

inline constexpr OrdemDoCatalogo kOrdensDoCatalogo[] = {OrdemDoCatalogo::recomendados, OrdemDoCatalogo::menores,
                                                        OrdemDoCatalogo::maisBaixados, OrdemDoCatalogo::maisNovos};
inline constexpr TamanhoNoCatalogo kTamanhosNoCatalogo[] = {TamanhoNoCatalogo::qualquer, TamanhoNoCatalogo::pequeno,
                                                            TamanhoNoCatalogo::medio, TamanhoNoCatalogo::grande};
inline constexpr UsoNoCatalogo kUsosNoCatalogo[] = {UsoNoCatalogo::todos, UsoNoCatalogo::cabem, UsoNoCatalogo::leves,
                                                    UsoNoCatalogo::codigo, UsoNoCatalogo::raciocinio};
inline constexpr AbaDaIaLocal kAbasDaIaLocal[] = {
    AbaDaIaLocal::visao,      AbaDaIaLocal::motor,   AbaDaIaLocal::modelos, AbaDaIaLocal::catalogo,
    AbaDaIaLocal::computador, AbaDaIaLocal::ajustes, AbaDaIaLocal::servidor};
// The purposes in the order the suggestion card offers them.
std::span<const IntencaoLocal> intencoesLocais();

// Translated labels.
const char* rotuloDe(OrdemDoCatalogo o);
const char* rotuloNoMenu(OrdemDoCatalogo o);
const char* rotuloDe(TamanhoNoCatalogo t);
const char* rotuloDe(UsoNoCatalogo u);
const char* rotuloDe(AbaDaIaLocal a);
const char* rotuloDe(IntencaoLocal i);
const char* rotuloDe(Selo s);
// A product name: never translated.
const char* rotuloDe(OrigemDoModelo o);

// The value's name, for the keys of the screens' elements.
const char* nomeDe(OrdemDoCatalogo o);
const char* nomeDe(TamanhoNoCatalogo t);
const char* nomeDe(UsoNoCatalogo u);
const char* nomeDe(AbaDaIaLocal a);
const char* nomeDe(IntencaoLocal i);

// What a copy of a filter changes; what is not given stays.
struct MudancasDoFiltro {
  std::optional<UsoNoCatalogo> uso;
  std::optional<TamanhoNoCatalogo> tamanho;
  std::optional<std::string> familia;
  bool todasAsFamilias = false; // wins over `familia`
  std::optional<OrdemDoCatalogo> ordem;
};

// Replaced as a whole on every change.
struct FiltroDoCatalogo {
  using Mudancas = MudancasDoFiltro;

  UsoNoCatalogo uso = UsoNoCatalogo::todos;
  TamanhoNoCatalogo tamanho = TamanhoNoCatalogo::qualquer;
  std::optional<std::string> familia; // none: every family
  OrdemDoCatalogo ordem = OrdemDoCatalogo::recomendados;

  // f.copiar({.uso = UsoNoCatalogo::cabem})
  FiltroDoCatalogo copiar(const Mudancas& m = {}) const;

  static FiltroDoCatalogo padrao();
  // What the computer tab opens when asked what fits.
  static FiltroDoCatalogo queCabem();

  bool operator==(const FiltroDoCatalogo&) const = default;
};

// The seal of a model at the configured context, none before the computer
// was profiled.
using FuncaoDeSelo = std::function<std::optional<Selo>(const ModeloParaBaixar&)>;

bool passaNoFiltro(const ModeloParaBaixar& modelo, const FiltroDoCatalogo& filtro, const FuncaoDeSelo& selo);
// A sorted copy; the seal of each model is asked once.
std::vector<ModeloParaBaixar> ordenar(std::vector<ModeloParaBaixar> modelos, OrdemDoCatalogo ordem,
                                      const FuncaoDeSelo& selo);
// Groups in the order of their first member, each in the list's order; the
// empty family is a group of its own.
std::vector<std::pair<std::string, std::vector<ModeloParaBaixar>>>
agruparPorFamilia(const std::vector<ModeloParaBaixar>& ordenados);
// The best smooth model, else the best slow one, else none.
std::optional<ModeloParaBaixar> recomendadoPara(const std::vector<ModeloParaBaixar>& modelos, const FuncaoDeSelo& selo);

// "DeepSeek", "Qwen", "Gemma", "Mistral", "Phi", "Granite", "Llama" or "".
std::string familiaPeloNome(std::string_view nome);
// One or two capitals for a tile without a logo; "?" for an empty name.
std::string iniciais(std::string_view nome);
// A hub counter in the interface language `idioma`: "1,2 mil", "1.2k", "1.2万".
std::string numeroCurto(std::int64_t n, std::string_view idioma);

// What the fit verdict needs of a catalogue model.
EspecificacaoDoModelo especificacaoDoCatalogo(const ModeloParaBaixar& modelo);
// Billions of parameters, estimated from the file when the catalogue gives
// none.
double parametrosDe(const ModeloParaBaixar& modelo);

} // namespace zerezi
