#pragma once
// The companion records: plain values read from and written to the JSON the
// service answers, change requests carry and the local cache keeps. The
// writers keep one key order, so two lists compare by their encoded text.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "data/registros/valor_json.hpp"

namespace zerezi {

// The readers raise ErroDeRegistro (data/registros/linha.hpp) on a missing
// identity or a value of the wrong kind, and build nothing.

struct AparenciaDaDazudir {
  std::string tipo = "mascote"; // "mascote" or "personagem"
  std::string id = "bit";
  std::string cor = "#6574CF";

  static AparenciaDaDazudir fromJson(const nlohmann::ordered_json& mapa);
  nlohmann::ordered_json toJson() const;
  friend bool operator==(const AparenciaDaDazudir&, const AparenciaDaDazudir&) = default;
};

// ARGB; a six-digit colour is opaque, an eight-digit one keeps its alpha;
// text that does not parse is opaque #6574CF.
std::uint32_t corDaAparencia(const AparenciaDaDazudir& aparencia);

struct Objetivo {
  std::string id;
  std::string texto;
  bool feito = false;

  static Objetivo fromJson(const nlohmann::ordered_json& mapa);
  nlohmann::ordered_json toJson() const;
  friend bool operator==(const Objetivo&, const Objetivo&) = default;
};

struct RotinaDaDazudir {
  std::string id;
  std::string titulo;
  std::string instrucao;
  std::string onde = "nuvem"; // "nuvem" or "pc"
  std::string aparelho;
  // The schedule object as received: freq, hora, minutos, dia_semana.
  ValorJson quando;
  bool ativa = true;
  std::int64_t ultima = 0;
  std::int64_t proxima = 0;

  static RotinaDaDazudir fromJson(const nlohmann::ordered_json& mapa);
  nlohmann::ordered_json toJson() const;
  friend bool operator==(const RotinaDaDazudir&, const RotinaDaDazudir&) = default;
};

struct AtividadeDaDazudir {
  static constexpr std::size_t kMaximoDoTitulo = 140;

  std::string titulo;
  std::string tipo = "tarefa";  // "tarefa" or "rotina"
  std::string estado = "ok";    // "ok", "erro" or "pedindo"
  std::string onde = "nuvem";
  std::int64_t quando = 0;

  static AtividadeDaDazudir fromJson(const nlohmann::ordered_json& mapa);
  nlohmann::ordered_json toJson() const;
  friend bool operator==(const AtividadeDaDazudir&, const AtividadeDaDazudir&) = default;
};

struct Dazudir {
  std::string id;
  std::string nome;
  std::string estado = "ativa"; // "ativa" or "pausada"; anything else is not paused
  std::string conversaId;
  AparenciaDaDazudir aparencia;
  std::int64_t ativaDesde = 0;
  std::int64_t criada = 0;
  std::int64_t revisao = 0;
  std::vector<Objetivo> objetivos;
  std::vector<RotinaDaDazudir> rotinas;
  std::vector<AtividadeDaDazudir> atividade;

  static Dazudir fromJson(const nlohmann::ordered_json& mapa);
  nlohmann::ordered_json toJson() const;
  bool pausada() const { return estado == "pausada"; }
  friend bool operator==(const Dazudir&, const Dazudir&) = default;
};

// The lists as JSON arrays of the writers' objects.
nlohmann::ordered_json listaJson(const std::vector<Objetivo>& lista);
nlohmann::ordered_json listaJson(const std::vector<RotinaDaDazudir>& lista);
nlohmann::ordered_json listaJson(const std::vector<AtividadeDaDazudir>& lista);
nlohmann::ordered_json listaJson(const std::vector<Dazudir>& lista);

// The lists as the writers encode them, for comparing two versions.
std::string jsonDosObjetivos(const std::vector<Objetivo>& objetivos);
std::string jsonDasRotinas(const std::vector<RotinaDaDazudir>& rotinas);

} // namespace zerezi
