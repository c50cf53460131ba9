#pragma once

#include <type_traits>

#include "image/plane.h"

namespace Oru {
namespace detail {

// A plane, a formula or a number as a node of a Blitz++ expression.
template <class T>
auto asNode(const blitz::ETBase<T>& operand) {
  return blitz::asExpr<T>::getExpr(operand.unwrap());
}
template <class T, class = std::enable_if_t<std::is_arithmetic_v<T>>>
auto asNode(T number) {
  return blitz::asExpr<T>::getExpr(number);
}

template <class Rule, class... Nodes>
struct RuleOperator {
  using T_numtype = std::invoke_result_t<Rule, typename Nodes::T_numtype...>;
  static T_numtype apply(typename Nodes::T_numtype... values) { return Rule{}(values...); }
};

template <class Rule, class A>
auto join(const A& a) {
  return blitz::_bz_ArrayExprUnaryOp<A, RuleOperator<Rule, A>>(a);
}
template <class Rule, class A, class B>
auto join(const A& a, const B& b) {
  return blitz::_bz_ArrayExprBinaryOp<A, B, RuleOperator<Rule, A, B>>(a, b);
}
template <class Rule, class A, class B, class C>
auto join(const A& a, const B& b, const C& c) {
  return blitz::_bz_ArrayExprTernaryOp<A, B, C, RuleOperator<Rule, A, B, C>>(a, b, c);
}
template <class Rule, class A, class B, class C, class D>
auto join(const A& a, const B& b, const C& c, const D& d) {
  return blitz::_bz_ArrayExprQuaternaryOp<A, B, C, D, RuleOperator<Rule, A, B, C, D>>(a, b, c, d);
}

}  // namespace detail

// The Blitz++ expression that applies `rule`, a lambda without captures, to each element of up to
// four operands. When all of them are plain numbers, so is the result.
template <class Rule, class... Operands>
auto perElement(Rule rule, const Operands&... operands) {
  if constexpr ((std::is_arithmetic_v<Operands> && ...)) {
    return rule(operands...);
  } else {
    const auto node = detail::join<Rule>(detail::asNode(operands)...);
    return blitz::_bz_ArrayExpr<std::remove_const_t<decltype(node)>>(node);
  }
}

}  // namespace Oru
