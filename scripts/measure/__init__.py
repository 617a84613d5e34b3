"""scripts/measure-idle: what the optimised program costs in the cases of the shared performance
profile, beside Plank."""
