#pragma once
// Ports of flow-graph nodes. Each port has a name and an id (the id defaults to the name); connections in graph
// files name port ids, so a node may show one name and keep a stable id.
//  - Flow ports: calling a FlowOutput runs the handler of every connected FlowInput synchronously, in the order of
//    the graph file's connections; an unconnected output does nothing. A handler's exception reaches the caller.
//  - Value ports: a ValueInput<T> reads its connected ValueOutput, else its authored literal, else the blackboard
//    variable named by the file (or, without one, by the port's name), else T{}.
#include <any>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/flow/blackboard.hpp"
#include "engine/serial/context.hpp"

namespace engine {

class FlowNode;
class FlowGraph;

class Port {
 public:
  Port(FlowNode* node, std::string name, std::string id)
      : node_(node), name_(std::move(name)), id_(id.empty() ? name_ : std::move(id)) {}
  virtual ~Port() = default;
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;
  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }
  FlowNode& node() const { return *node_; }

 private:
  FlowNode* node_;
  std::string name_, id_;
};

class FlowInput : public Port {
 public:
  FlowInput(FlowNode* node, std::string name, std::function<void(Flow)> handler, std::string id)
      : Port(node, std::move(name), std::move(id)), handler_(std::move(handler)) {}
  void Invoke(const Flow& f) const {
    if (handler_) handler_(f);
  }

 private:
  std::function<void(Flow)> handler_;
};

class FlowOutput : public Port {
 public:
  using Port::Port;
  // Runs the connected inputs in connection order (a snapshot: ports rebuilt meanwhile do not disturb it).
  void Call(const Flow& f) const;
  bool isConnected() const { return !targets_.empty(); }
  const std::vector<FlowInput*>& targets() const { return targets_; }

 private:
  friend class FlowGraph;
  std::vector<FlowInput*> targets_;
};

class ValueOutputBase : public Port {
 public:
  using Port::Port;
  virtual std::any GetAny() const = 0;
  virtual std::type_index type() const = 0;
  virtual bool arithmetic() const = 0;
};

template <class T>
class ValueOutput final : public ValueOutputBase {
 public:
  ValueOutput(FlowNode* node, std::string name, std::function<T()> get, std::string id)
      : ValueOutputBase(node, std::move(name), std::move(id)), get_(std::move(get)) {}
  T Get() const { return get_ ? get_() : T{}; }
  std::any GetAny() const override { return Get(); }
  std::type_index type() const override { return typeid(T); }
  bool arithmetic() const override { return std::is_arithmetic_v<T>; }

 private:
  std::function<T()> get_;
};

class ValueInputBase : public Port {
 public:
  using Port::Port;
  virtual std::type_index type() const = 0;
  virtual bool arithmetic() const = 0;
  bool isConnected() const { return source_ != nullptr; }
  const ValueOutputBase* source() const { return source_; }
  virtual bool hasLiteral() const = 0;
  // The blackboard variable read when neither a connection nor a literal gives the value.
  const std::string& variable() const { return variable_.empty() ? name() : variable_; }

 protected:
  Blackboard* Board() const;  // the graph's blackboard, if any

 private:
  friend class FlowGraph;
  virtual void ReadLiteral(const json& j, ReadContext& ctx) = 0;
  virtual void ClearLiteral() = 0;
  const ValueOutputBase* source_ = nullptr;
  std::string variable_;
};

template <class T>
class ValueInput final : public ValueInputBase {
 public:
  using ValueInputBase::ValueInputBase;
  T value() const {
    if (const ValueOutputBase* s = source()) {
      if (auto* typed = dynamic_cast<const ValueOutput<T>*>(s)) return typed->Get();
      return detail::AnyTo<T>(s->GetAny());
    }
    if (literal_) return *literal_;
    if (Blackboard* bb = Board()) return bb->Get<T>(variable());
    return T{};
  }
  std::type_index type() const override { return typeid(T); }
  bool arithmetic() const override { return std::is_arithmetic_v<T>; }
  bool hasLiteral() const override { return literal_.has_value(); }
  // Sets or replaces the literal from code.
  void SetLiteral(T v) { literal_ = std::move(v); }

 private:
  // The readers are in engine/serial/serial.hpp: a file that adds value inputs includes it.
  void ReadLiteral(const json& j, ReadContext& ctx) override {
    literal_.emplace();  // in place: a deferred reference keeps the member's address
    try {
      detail::ValueReader<T>::Read(j, *literal_, ctx);
    } catch (...) {
      literal_.reset();
      throw;
    }
  }
  void ClearLiteral() override { literal_.reset(); }
  std::optional<T> literal_;
};

}  // namespace engine
